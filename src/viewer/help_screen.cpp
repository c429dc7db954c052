// The help screen (F1): the key summary, the marked range and the last search, then a wait
// for one key or click, which is used up. It changes no state of the view. On a screen with
// fewer rows than the help has lines, it is shown a page at a time, so that no line scrolls
// away unseen.
#include "viewer/help_screen.h"

#include <algorithm>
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
constexpr std::string_view kPressF3 = "\n  Pressing F3 will search for next occurrence of it.\n";
constexpr std::string_view kReturnPrompt = "Press a key to return to document";
constexpr std::string_view kMorePrompt = "Press a key for more help, Esc to return to document";

// The help's lines, each ended by '\n': the keys, the marked range, the last search.
std::string HelpText(const Program& p) {
  const ViewState& v = p.view;
  std::string text(kKeyText);
  if (v.markFirst == 0)
    text += kNothingMarked;
  else
    text += FormatTemplate(kMarkedTemplate, {v.markFirst, v.markLast}) + "\n";
  if (p.searchText.empty()) {
    text += kNoSearch;
  } else {
    text += "Last search text was \"" + p.searchText + "\", found at line";
    // The line number as the run-time library prints it: a blank in front, or the minus sign.
    if (v.foundLine >= 0) text += ' ';
    text += DecimalText(v.foundLine);
    text += kPressF3;
  }
  return text;
}

// Prints the lines from row 1. A line that would take the last row while more is to come
// (the prompt at least) first fills the page: the last row asks for a key, Esc or the end of
// the wait returns to the document (false), anything else clears the screen for the rest.
bool PrintPaged(Program& p, std::string_view text) {
  Machine& m = p.machine;
  while (!text.empty()) {
    if (m.video.cursorRow >= m.video.rows) {
      PrintText(m, kMorePrompt, false);
      std::string key = WaitKey(m, p.view.mousePresent, 0);
      if (key.empty() || key == "\x1b") return false;
      ClearScreen(m);
    }
    size_t end = std::min(text.find('\n'), text.size());
    PrintText(m, text.substr(0, end), true);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

}  // namespace

void ShowHelp(Program& p) {
  Machine& m = p.machine;
  ClearScreen(m);
  if (!PrintPaged(p, HelpText(p))) return;
  PrintText(m, p.logoString, false);
  PrintText(m, kReturnPrompt, false);
  // The key or click that closes the screen is dropped, never run as a command.
  WaitKey(m, p.view.mousePresent, 0);
}

}  // namespace kivo
