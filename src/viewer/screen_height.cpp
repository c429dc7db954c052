// Alt-E: the switch between 25 rows and the tallest height the adapter offers. pageLines is
// always the screen height minus 5, and this is its only writer after start-up.
#include "viewer/screen_height.h"

#include "platform/console.h"

namespace kivo {

void SwitchScreenHeight(Program& p) {
  Machine& m = p.machine;
  ViewState& v = p.view;
  if (v.pageLines > 20) {
    v.pageLines = 20;
  } else if (VgaPresent(m)) {
    v.pageLines = 45;
  } else if (EgaPresent(m)) {
    v.pageLines = 38;
  } else {
    v.pageLines = 20;
  }
  SetScreenRows(m, v.pageLines + 5);
}

}  // namespace kivo
