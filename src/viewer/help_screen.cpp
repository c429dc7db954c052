// The help screen (F1): the key summary, the marked range and the last search, then a wait
// for one key or click, which is used up. It changes no state of the view.
#include "viewer/help_screen.h"

#include <string>
#include <string_view>

#include "platform/console.h"
#include "text/input_field.h"

namespace kivo {

namespace {

constexpr std::string_view kCredit = "KIVO file viewer, from the KIVO project.";

// Blanks are significant: the third line fills all 80 columns and the eleventh ends in five
// blanks.
constexpr std::string_view kKeyLines[] = {
    "Available keys:                           Alt-J or Alt-G jump to DOS",
    "  Up        move up one line              Alt-M  mark top line for copy/print",
    "  Down      move down one line            Alt-B  mark bottom line for copy/print",
    "  Home/End  move to top/bottom of doc     Alt-U  unmark all lines",
    "  PgUp/PgDn move screen's worth in doc    Alt-C or Alt-D copy marked/all lines",
    "  +/-/G/#   go to given line number       Alt-P  print marked/all lines",
    "  Right     move right one column         \\ or / or F  search for text",
    "  Left      move left one column          F3     search for same text again",
    "  Tab       move 8 columns to the right   Alt-E  shift to 43/50 lines (EGA/VGA)",
    "  Shift-Tab move 8 columns to the left    Alt-R  show ruler line",
    "  Ctrl-Right move to far right of doc     ",
    "  Ctrl-Left move to far left of document  Ctrl-F page eject on printer",
    "  F1        get this help screen          Esc    leave program",
};

constexpr std::string_view kMarkedTemplate = "Current line range marked:      ##### to #####";
constexpr std::string_view kNothingMarked = "No lines are marked at this point.";
constexpr std::string_view kNoSearch = "No search word in the queue.";
constexpr std::string_view kPressF3 = "  Pressing F3 will search for next occurrence of it.";
constexpr std::string_view kReturnPrompt = "Press a key to return to document";

}  // namespace

void ShowHelp(Program& p) {
  Machine& m = p.machine;
  const ViewState& v = p.view;
  ClearScreen(m);
  PrintText(m, kCredit, true);
  for (std::string_view line : kKeyLines) PrintText(m, line, true);
  PrintText(m, "", true);

  if (v.markFirst == 0)
    PrintText(m, kNothingMarked, true);
  else
    PrintFormatted(m, kMarkedTemplate, {v.markFirst, v.markLast}, true);

  if (p.searchText.empty()) {
    PrintText(m, kNoSearch, true);
  } else {
    // The line number as the run-time library prints it: a blank in front, or the minus sign.
    std::string number = DecimalText(v.foundLine);
    if (v.foundLine >= 0) number.insert(0, 1, ' ');
    PrintText(m, "Last search text was \"" + p.searchText + "\", found at line" + number, true);
    PrintText(m, kPressF3, true);
  }

  PrintText(m, p.logoString + std::string(kReturnPrompt), false);
  // The key or click that closes the screen is dropped, never run as a command.
  WaitKey(m, v.mousePresent, 0);
}

}  // namespace kivo
