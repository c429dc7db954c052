// Virtual screen rows to terminal rows and back; the two functions are inverse on every row
// that is shown.
#include "platform/host/host_layout.h"

namespace kivo {

int TerminalRowOf(int virtualRow, int virtualRows, int terminalRows) {
  if (virtualRow < 1 || virtualRow > virtualRows || terminalRows < 1) return 0;
  if (terminalRows >= virtualRows) return virtualRow;
  if (virtualRow == virtualRows) return terminalRows;  // the status row stays in view
  if (virtualRow < terminalRows) return virtualRow;
  return 0;
}

int VirtualRowOf(int terminalRow, int virtualRows, int terminalRows) {
  if (terminalRows >= virtualRows || terminalRow < terminalRows) return terminalRow;
  return virtualRows;
}

}  // namespace kivo
