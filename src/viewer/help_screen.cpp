// The help screen (F1): the key summary, the marked range and the last search, then a wait
// for one key or click, which is used up. It changes no state of the view. On a screen with
// fewer rows than the help has lines, it is shown a page at a time, so that no line scrolls
// away unseen.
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
constexpr std::string_view kMorePrompt = "Press a key for more help, Esc to return to document";

// Before a line that would start on the last row (a screen shorter than the help): the row
// asks for more; Esc or the end of the wait returns to the document (false), any other key or
// a click clears the screen for the rest. The last row is so kept for this or the prompt.
bool RoomForALine(Program& p) {
  Machine& m = p.machine;
  if (m.video.cursorColumn != 1 || m.video.cursorRow < m.video.rows) return true;
  PrintText(m, kMorePrompt, false);
  std::string key = WaitKey(m, p.view.mousePresent, 0);
  if (key.empty() || key == "\x1b") return false;
  ClearScreen(m);
  return true;
}

// PrintLines, a page at a time; false when the user returned to the document.
bool PrintPaged(Program& p, std::string_view text, std::string_view insert = {}) {
  while (!text.empty()) {
    if (!RoomForALine(p)) return false;
    size_t newline = text.find('\n');
    size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    PrintLines(p.machine, text.substr(0, end), insert);
    text.remove_prefix(end);
  }
  return true;
}

// The marked range and the last search; false when the user returned to the document.
bool PrintState(Program& p) {
  Machine& m = p.machine;
  const ViewState& v = p.view;
  if (v.markFirst == 0) {
    if (!PrintPaged(p, kNothingMarked)) return false;
  } else {
    if (!RoomForALine(p)) return false;
    PrintFormatted(m, kMarkedTemplate, {v.markFirst, v.markLast}, true);
  }
  if (p.searchText.empty()) return PrintPaged(p, kNoSearch);
  if (!PrintPaged(p, kLastSearch, p.searchText)) return false;
  // The line number as the run-time library prints it: a blank in front, or the minus sign.
  if (v.foundLine >= 0) PrintText(m, " ", false);
  return PrintPaged(p, kPressF3, DecimalText(v.foundLine));
}

}  // namespace

void ShowHelp(Program& p) {
  Machine& m = p.machine;
  ClearScreen(m);
  if (!PrintPaged(p, kKeyText) || !PrintState(p)) return;
  PrintText(m, p.logoString, false);
  PrintText(m, kReturnPrompt, false);
  // The key or click that closes the screen is dropped, never run as a command.
  WaitKey(m, p.view.mousePresent, 0);
}

}  // namespace kivo
