// Line jump and command shell. A jump only ever sets topLine to a line of the document
// (1 to lineCount); any other result leaves the view as it was.
#include "commands/line_jump.h"

#include <string>

#include "platform/console.h"
#include "text/input_field.h"
#include "text/number.h"

namespace kivo {

namespace {

constexpr std::string_view kAskCount = "Number of lines? ";
constexpr std::string_view kAskLine = "Goto which line? ";
constexpr int16_t kFieldColumn = 18;
constexpr int16_t kFieldWidth = 5;

}  // namespace

int16_t EntryNumber(std::string_view entry) {
  return ReadNumber(entry).rounded;
}

void GotoLine(Program& p) {
  Machine& m = p.machine;
  ViewState& v = p.view;
  const int16_t row = static_cast<int16_t>(v.pageLines + 5);
  const bool relative = p.keyText == "+" || p.keyText == "-";

  SetColors(m, p.colors.barColors.fg, p.colors.barColors.bg);
  MoveCursor(m, row, 1);
  ClearToLineEnd(m);
  PrintText(m, relative ? kAskCount : kAskLine, false);
  std::string entry = EditField(m, v.mousePresent, kFieldColumn, row, "", kFieldWidth,
                                p.colors.barColors.fg, p.colors.barColors.bg);
  if (!entry.empty()) {
    // Computed in 32 bits, so the relative forms never wrap before they are clamped.
    int32_t n = EntryNumber(entry);
    if (p.keyText == "+") {
      n = v.topLine + n;
      if (n > v.lineCount) n = v.lineCount;
    } else if (p.keyText == "-") {
      n = v.topLine - n;
      if (n < 1) n = 1;
    }
    if (n >= 1 && n <= v.lineCount) v.topLine = static_cast<int16_t>(n);
  }
  SetColors(m, p.colors.textColors.fg, p.colors.textColors.bg);
}

void CommandShell(Program& p) {
  Machine& m = p.machine;
  MoveCursor(m, p.view.pageLines + 5, 1);
  PrintText(m, m.shell.ReturnHint(), true);
  m.shell.Run();
}

}  // namespace kivo
