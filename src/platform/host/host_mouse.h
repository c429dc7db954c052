// The mouse driver on a terminal: the driver model of mouse_model.h, fed by xterm reports.
// Present only when the terminal reports the mouse and KIVO_MOUSE is not "0".
#pragma once

#include "platform/host/host_key_decoder.h"
#include "platform/host/host_terminal.h"
#include "platform/mouse_model.h"

namespace kivo {

class HostMouse : public MouseModel {
 public:
  // Switches the terminal's mouse reporting on when a mouse is present.
  explicit HostMouse(HostTerminal& terminal);

  // A decoded report: motion moves the pointer's cell, a press counts for its button. Rows
  // are translated from the terminal to the virtual screen of virtualRows rows.
  void Report(const MouseReport& report, int virtualRows);

 private:
  HostTerminal& terminal_;
};

// Whether the mouse is used on this terminal (terminal support and the KIVO_MOUSE setting).
bool HostMouseWanted(const HostTerminal& terminal);

}  // namespace kivo
