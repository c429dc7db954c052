// The command loop: one KeyCode per pass from the keyboard or, when no key waits, from the
// mouse's top-bar buttons; movement commands change the view state here, the others call
// their owners. A redraw follows only the commands that can change the screen.
#include "viewer/command_loop.h"

#include <algorithm>
#include <cstdint>

#include "commands/copy.h"
#include "commands/line_jump.h"
#include "commands/marking.h"
#include "commands/search.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "viewer/draw_screen.h"
#include "viewer/help_screen.h"
#include "viewer/screen_height.h"

namespace kivo {

namespace {

enum Redraw { kNone, kAlways, kWhenMoved };

// The far-right left column, longestLine - 79, within the 16-bit range of leftColumn.
int16_t FarRight(int32_t longestLine) {
  int64_t far = static_cast<int64_t>(longestLine) - 79;
  return static_cast<int16_t>(std::clamp<int64_t>(far, 1, INT16_MAX));
}

constexpr int kWheelLines = 3;  // lines per wheel notch

// The command of the mouse when no key was waiting. Without a press, wheel notches come out
// in wheelNotches (negative up); a press is taken first and the wheel waits for a later pass.
int16_t MouseCommand(Program& p, int16_t& wheelNotches) {
  ViewState& v = p.view;
  wheelNotches = 0;
  if (v.mousePresent == 0) return 0;
  if (v.rulerOn == 1) {
    // The mouse is ignored; presses stay counted, but the wheel's turns are gone.
    p.machine.mouse.GetWheel();
    return 0;
  }
  int16_t left = 0, right = 0;
  p.machine.mouse.GetPresses(left, right);
  if (right > 0) return kKeyEsc;
  if (left == 0) {
    wheelNotches = p.machine.mouse.GetWheel();
    return 0;
  }
  int16_t row = 0, column = 0;
  p.machine.mouse.GetPosition(row, column);
  return row == 1 ? TopBarCommand(column) : 0;
}

}  // namespace

int16_t KeyCodeOf(std::string_view keyText) {
  if (keyText.size() == 2) return static_cast<int16_t>(-static_cast<uint8_t>(keyText[1]));
  if (keyText.size() == 1) return static_cast<uint8_t>(keyText[0]);
  return 0;
}

int16_t CommandLoop(Program& p) {
  ViewState& v = p.view;
  for (;;) {
    p.keyText = p.machine.keyboard.ReadKey();
    // A display that changed its height is fitted before the key is carried out (after a
    // wait for a display too small, the key read as it grew).
    Refit refit = RefitScreen(p);
    if (refit == Refit::kLeft) return 0;
    if (refit == Refit::kChanged) DrawScreen(p);
    int16_t wheelNotches = 0;
    int16_t code = p.keyText.empty() ? MouseCommand(p, wheelNotches) : KeyCodeOf(p.keyText);
    if (wheelNotches != 0) {
      // Each notch is three Up or Down keys, with their clamps; a redraw when anything moved.
      int16_t oldTop = v.topLine;
      int32_t steps = static_cast<int32_t>(wheelNotches < 0 ? -wheelNotches : wheelNotches);
      for (int32_t n = 0; n < steps * kWheelLines; ++n) {
        if (wheelNotches < 0 && v.topLine != 1) --v.topLine;
        if (wheelNotches > 0 && v.topLine < v.lineCount) ++v.topLine;
      }
      if (v.topLine != oldTop) DrawScreen(p);
      continue;
    }
    if (code == 0) continue;

    int16_t oldTop = v.topLine;
    int16_t oldLeft = v.leftColumn;
    Redraw redraw = kAlways;
    switch (code) {
      case kKeyUp:
        if (v.topLine != 1) --v.topLine;
        redraw = kWhenMoved;
        break;
      case kKeyDown:
        if (v.topLine < v.lineCount) ++v.topLine;
        redraw = kWhenMoved;
        break;
      case kKeyPgUp:
        v.topLine = v.pageLines < v.topLine ? static_cast<int16_t>(v.topLine - v.pageLines) : 1;
        break;
      case kKeyPgDn:
        if (v.lineCount - v.pageLines >= v.topLine)
          v.topLine = static_cast<int16_t>(v.topLine + v.pageLines);
        redraw = kWhenMoved;
        break;
      case kKeyHome:
        v.topLine = 1;
        break;
      case kKeyEnd:
        v.topLine = static_cast<int16_t>(std::max(v.lineCount - v.pageLines, 1));
        break;
      case kKeyLeft:
        if (v.leftColumn != 1) --v.leftColumn;
        redraw = kWhenMoved;
        break;
      case kKeyRight:
        if (static_cast<int64_t>(v.leftColumn) <= static_cast<int64_t>(v.longestLine) - 80 &&
            v.leftColumn < INT16_MAX)
          ++v.leftColumn;
        redraw = kWhenMoved;
        break;
      case kKeyTab:
        if (static_cast<int64_t>(v.leftColumn) + 8 > static_cast<int64_t>(v.longestLine) - 79)
          v.leftColumn = FarRight(v.longestLine);
        else
          v.leftColumn = static_cast<int16_t>(std::min(v.leftColumn + 8, int{INT16_MAX}));
        break;
      case kKeyShiftTab:
        v.leftColumn = v.leftColumn >= 9 ? static_cast<int16_t>(v.leftColumn - 8) : 1;
        break;
      case kKeyCtrlLeft:
        v.leftColumn = 1;
        break;
      case kKeyCtrlRight:
        v.leftColumn = FarRight(v.longestLine);
        break;
      case kKeyCtrlPgDn:
        if (v.documentIndex < v.documentCount) return 1;
        redraw = kNone;
        break;
      case kKeyCtrlPgUp:
        if (v.documentIndex > 1) return -1;
        redraw = kNone;
        break;
      case kKeyEsc:
        return 0;
      case kKeyF1:
        ShowHelp(p);
        break;
      case kKeyAltE:
        SwitchScreenHeight(p);
        break;
      case kKeyAltR:
        v.rulerOn = static_cast<int16_t>(1 - v.rulerOn);
        // The pointer is hidden while the ruler is shown; the first drawing without the
        // ruler shows it again.
        if (v.rulerOn == 1 && v.mousePresent != 0) p.machine.mouse.Hide();
        break;
      case kKeyAltM:
        MarkTopLine(p);
        break;
      case kKeyAltB:
        MarkBottomLine(p);
        break;
      case kKeyAltU:
        UnmarkLines(p);
        break;
      case kKeyAltC:
      case kKeyAltD:
        CopyDialog(p, CopyMode::kCopy);
        break;
      case kKeyAltP:
        CopyDialog(p, CopyMode::kPrint);
        break;
      case '/':
      case '\\':
      case 'F':
      case 'f':
        SearchPrompt(p);
        break;
      case kKeyF3:
        SearchAgain(p);
        break;
      case 'G':
      case 'g':
      case '#':
      case '+':
      case '-':
        GotoLine(p);
        break;
      case kKeyAltJ:
      case kKeyAltG:
        CommandShell(p);
        break;
      case kKeyCtrlF:
      case kKeyCtrlP:
        PageEject(p);
        redraw = kNone;
        break;
      default:
        Beep(p.machine);
        redraw = kNone;
        break;
    }
    if (redraw == kAlways ||
        (redraw == kWhenMoved && (v.topLine != oldTop || v.leftColumn != oldLeft)))
      DrawScreen(p);
  }
}

}  // namespace kivo
