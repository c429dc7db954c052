// The help screen (F1): the key summary, the marked range and the last search, then a wait
// for one key or click, which is used up. It changes no state of the view.
#include "viewer/help_screen.h"

#include <string>
#include <string_view>

#include "platform/console.h"
#include "text/input_field.h"

namespace kivo {

namespace {

// Blanks are significant: the fourth line fills all 80 columns and the twelfth ends in five
// blanks.
constexpr std::string_view kKeyText =
    "KIVO file viewer, from the KIVO project.\n"
    "Available keys:                           Alt-J or Alt-G jump to DOS\n"
    "  Up        move up one line              Alt-M  mark top line for copy/print\n"
    "  Down      move down one line            Alt-B  mark bottom line for copy/print\n"
    "  Home/End  move to top/bottom of doc     Alt-U  unmark all lines\n"
    "  PgUp/PgDn move screen's worth in doc    Alt-C or Alt-D copy marked/all lines\n"
    "  +/-/G/#   go to given line number       Alt-P  print marked/all lines\n"
    "  Right     move right one column         \\ or / or F  search for text\n"
    "  Left      move left one column          F3     search for same text again\n"
    "  Tab       move 8 columns to the right   Alt-E  shift to 43/50 lines (EGA/VGA)\n"
    "  Shift-Tab move 8 columns to the left    Alt-R  show ruler line\n"
    "  Ctrl-Right move to far right of doc     \n"
    "  Ctrl-Left move to far left of document  Ctrl-F page eject on printer\n"
    "  F1        get this help screen          Esc    leave program\n"
    "\n";

constexpr std::string_view kMarkedTemplate = "Current line range marked:      ##### to #####";
constexpr std::string_view kNothingMarked = "No lines are marked at this point.\n";
constexpr std::string_view kNoSearch = "No search word in the queue.\n";
constexpr std::string_view kLastSearch = "Last search text was \"\1\", found at line";
constexpr std::string_view kPressF3 = "\1\n  Pressing F3 will search for next occurrence of it.\n";
constexpr std::string_view kReturnPrompt = "Press a key to return to document";

}  // namespace

void ShowHelp(Program& p) {
  Machine& m = p.machine;
  const ViewState& v = p.view;
  ClearScreen(m);
  PrintLines(m, kKeyText);

  if (v.markFirst == 0)
    PrintLines(m, kNothingMarked);
  else
    PrintFormatted(m, kMarkedTemplate, {v.markFirst, v.markLast}, true);

  if (p.searchText.empty()) {
    PrintLines(m, kNoSearch);
  } else {
    PrintLines(m, kLastSearch, p.searchText);
    // The line number as the run-time library prints it: a blank in front, or the minus sign.
    if (v.foundLine >= 0) PrintText(m, " ", false);
    PrintLines(m, kPressF3, DecimalText(v.foundLine));
  }

  PrintText(m, p.logoString, false);
  PrintText(m, kReturnPrompt, false);
  // The key or click that closes the screen is dropped, never run as a command.
  WaitKey(m, v.mousePresent, 0);
}

}  // namespace kivo
