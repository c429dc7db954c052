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

bool HostMouse::Report(const MouseReport& report, int virtualRows) {
  if (Buttons() == 0) return false;
  const int row = VirtualRowOf(report.row, virtualRows, terminal_.Rows());
  switch (report.action) {
    case MouseReport::Action::Motion:
      MoveToCell(row, report.column);
      break;
    case MouseReport::Action::Press:
      // The middle button moves the pointer too; the driver counts the left and right only.
      PressAt(row, report.column, report.button);
      return report.button == 0 || report.button == 1;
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
  return false;
}

}  // namespace kivo
