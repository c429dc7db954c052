// Host mouse: xterm reports into the driver model; the rendering shows the pointer whenever
// the model's show counter says so.
#include "platform/host/host_mouse.h"

#include <cstdlib>
#include <cstring>

#include "platform/host/host_layout.h"

namespace kivo {

bool HostMouseWanted(const HostTerminal& terminal) {
  const char* setting = std::getenv("KIVO_MOUSE");
  if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
  return terminal.SupportsMouse();
}

HostMouse::HostMouse(HostTerminal& terminal)
    : MouseModel(HostMouseWanted(terminal) ? 2 : 0), terminal_(terminal) {
  if (Buttons() != 0) terminal_.SetMouseReporting(true);
}

void HostMouse::Report(const MouseReport& report, int virtualRows) {
  if (Buttons() == 0) return;
  switch (report.action) {
    case MouseReport::Action::Motion:
      MoveToCell(VirtualRowOf(report.row, virtualRows, terminal_.Rows()), report.column);
      break;
    case MouseReport::Action::Press:
      if (report.button == 0 || report.button == 1)
        Press(report.button);
      else
        MarkUsed();
      break;
    case MouseReport::Action::Wheel:
      if (report.button == 0 || report.button == 1)
        Turn(report.button == 0 ? -1 : 1);
      else
        MarkUsed();  // a sideways wheel
      break;
    case MouseReport::Action::Release:
      MarkUsed();
      break;
  }
}

}  // namespace kivo
