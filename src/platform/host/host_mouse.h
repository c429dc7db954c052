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

  // A decoded report: a press moves the pointer to its cell and counts there for its button,
  // motion moves the pointer, a release neither moves nor counts, the wheel turns by one
  // notch. Rows are translated from the terminal to the virtual screen of virtualRows rows.
  // True when a press was counted.
  bool Report(const MouseReport& report, int virtualRows);

  // The terminal has a pointer of its own, so the driver's pointer cell is drawn only once
  // the mouse has been used, and then whenever the show counter says so.
  bool Visible() const override { return Used() && MouseModel::Visible(); }

 private:
  HostTerminal& terminal_;
};

// Whether the mouse is used on this terminal (terminal support and the KIVO_MOUSE setting).
bool HostMouseWanted(const HostTerminal& terminal);

}  // namespace kivo
