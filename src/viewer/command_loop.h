// The viewer's main loop: keys and top-bar clicks to commands.
#pragma once

#include <string_view>

#include "program/program.h"

namespace kivo {

// Returns 0 (Esc), 1 (next document) or -1 (previous document).
int16_t CommandLoop(Program& p);

// The KeyCode of a keyboard string: its code, minus the scan code, or 0.
int16_t KeyCodeOf(std::string_view keyText);

// The command of a left click on row 1 at that column (the mouse form of the top bar).
int16_t TopBarCommand(int column);

// Ctrl-F and Ctrl-P: form feed and line end to the printer port.
void PageEject(Program& p);

}  // namespace kivo
