// Where the virtual PC screen lands on a terminal of any size. The virtual screen sits at the
// top left; a shorter terminal keeps row 1 and the status row (the last virtual row, shown on
// the terminal's last row) and hides the rows between that do not fit.
#pragma once

namespace kivo {

// The terminal row (from 1) that shows a virtual row, or 0 when that row is hidden.
int TerminalRowOf(int virtualRow, int virtualRows, int terminalRows);
// The virtual row that a terminal row shows; rows below the virtual screen count on past it.
int VirtualRowOf(int terminalRow, int virtualRows, int terminalRows);

}  // namespace kivo
