// Screen heights. pageLines is always the screen height minus 5; Alt-E and the fitting to
// the display are its only writers after start-up.
#include "viewer/screen_height.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/key_codes.h"

namespace kivo {

namespace {

constexpr int kPcRows = 25;

// The short height: 25 rows, or the display's own height when it has fewer.
int ShortRows(int available) {
  return std::clamp(available, kLeastScreenRows, kPcRows);
}

// The tallest height that fits the display, by the adapter tests Alt-E uses.
int TallestFitting(Machine& m, int available) {
  if (available >= 50 && VgaPresent(m)) return 50;
  if (available >= 43 && EgaPresent(m)) return 43;
  return ShortRows(available);
}

// A display between the PC heights (26 to 49 rows, not 43) is offered as a PC screen of its
// own height too; 0 when it has none of those heights.
int OwnHeight(int available) {
  return available > kPcRows && available < kMaxRows && available != 43 ? available : 0;
}

void SetHeight(Program& p, int rows) {
  p.view.pageLines = static_cast<int16_t>(rows - 5);
  SetScreenRows(p.machine, rows);
}

// Fits the height once; false when the display is below the least height.
bool FitOnce(Program& p, bool& changed) {
  Machine& m = p.machine;
  int available = m.display.AvailableRows();
  if (available < kLeastScreenRows) return false;
  int rows = p.view.pageLines + 5;
  int wanted = rows;
  if (rows > available)
    wanted = rows > kPcRows ? TallestFitting(m, available) : ShortRows(available);
  else if (rows < kPcRows)
    wanted = ShortRows(available);
  if (wanted != rows) {
    SetHeight(p, wanted);
    changed = true;
  }
  return true;
}

// The display cannot show the viewer: one line says so until it grows or Esc is pressed.
// Keys read while it is too small are dropped, except the one read as it has grown again
// (typed after the resize as likely as not): it is left in keyText for the command loop.
bool WaitForRoom(Program& p) {
  Machine& m = p.machine;
  ClearScreen(m);
  MoveCursor(m, 1, 1);
  static_assert(kLeastScreenRows == 6, "the message names the least height");
  PrintText(m, "The terminal is too small: make it 6 rows or more, or press Esc to leave", false);
  for (;;) {
    p.keyText = m.keyboard.ReadKey();
    if (p.keyText == KeyTextOf(kKeyEsc)) return false;
    if (m.display.AvailableRows() >= kLeastScreenRows) break;
  }
  if (p.view.mousePresent != 0) {  // what the mouse did meanwhile is not a command
    int16_t left = 0, right = 0;
    m.mouse.GetPresses(left, right);
    m.mouse.GetWheel();
  }
  return true;
}

}  // namespace

void SwitchScreenHeight(Program& p) {
  Machine& m = p.machine;
  ViewState& v = p.view;
  // The heights offered, in order: the short one (25 on a display of 25 rows or more), the
  // display's own height, and the adapter's tallest (50 on a VGA, else 43 on an EGA). Alt-E
  // goes to the next one above the height in use, and from the tallest back to the short one.
  const int available = m.display.AvailableRows();
  const int rows = v.pageLines + 5;
  const int adapter = VgaPresent(m) ? 50 : EgaPresent(m) ? 43 : 0;
  const int own = OwnHeight(available);
  const int lower = std::min(own, adapter);
  const int higher = std::max(own, adapter);
  int next = ShortRows(available);
  if (lower > rows)
    next = lower;
  else if (higher > rows)
    next = higher;
  v.pageLines = static_cast<int16_t>(next - 5);
  SetScreenRows(m, next);
}

Refit RefitScreen(Program& p) {
  bool changed = false;
  while (!FitOnce(p, changed)) {
    if (!WaitForRoom(p)) return Refit::kLeft;
    changed = true;  // the message replaced the screen
  }
  return changed ? Refit::kChanged : Refit::kFits;
}

}  // namespace kivo
