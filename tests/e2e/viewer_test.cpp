// The built viewer with its guide attached, in a real terminal: the first screen, scrolling
// with real keys and mouse clicks, the prompts and the shell escape, the clean terminal it
// leaves, and how it behaves without a terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"

namespace kivo::e2e {
namespace {

constexpr int kPageLines = 20;  // a 25-row screen

std::vector<std::string> GuideLines() {
  std::ifstream in(std::string(KIVO_SOURCE_DIR) + "/docs/guide.txt");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The text padded with blanks to a width in characters (UTF-8 continuation bytes do not count).
std::string Padded(std::string text, size_t width = 80) {
  size_t chars = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  if (chars < width) text.append(width - chars, ' ');
  return text;
}

// The figures of the status line "==<title> <date> Line #####:##### Col ####:####===".
struct Status {
  int topLine = -1;
  int lineCount = -1;
  int leftColumn = -1;
  int longestLine = -1;
};

std::optional<Status> ParseStatus(const std::string& row) {
  if (row.size() < 80 || row.compare(46, 6, " Line ") != 0 || row.compare(63, 5, " Col ") != 0 ||
      row.compare(77, 3, "===") != 0)
    return std::nullopt;
  try {
    return Status{std::stoi(row.substr(52, 5)), std::stoi(row.substr(58, 5)),
                  std::stoi(row.substr(68, 4)), std::stoi(row.substr(73, 4))};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

class Viewer : public ::testing::Test {
 protected:
  void Start(int rows = 25, int cols = 80,
             std::vector<std::pair<std::string, std::string>> env = {}) {
    LaunchOptions options;
    options.rows = rows;
    options.cols = cols;
    options.env = std::move(env);
    options.workingDirectory = "/tmp";
    term_ = std::make_unique<Terminal>(std::vector<std::string>{ViewerPath()}, options);
    statusRow_ = rows < 25 ? rows : 25;
    ASSERT_TRUE(WaitForTopLine(1)) << "no first screen\n" << term_->ScreenText();
  }

  Terminal& t() { return *term_; }

  std::optional<Status> CurrentStatus() { return ParseStatus(t().RowText(statusRow_)); }

  bool WaitForTopLine(int topLine) {
    return t().WaitUntil([&] {
      auto s = CurrentStatus();
      return s && s->topLine == topLine;
    });
  }

  // Rows 2 to 24 hold the guide's lines from topLine on, cut to 80 columns.
  void ExpectDocumentFrom(int topLine) {
    for (int row = 2; row <= kPageLines + 4 && row < statusRow_; ++row) {
      size_t index = static_cast<size_t>(topLine + row - 3);
      std::string expected = index < guide_.size() ? guide_[index].substr(0, 80) : "";
      EXPECT_EQ(t().RowText(row), Padded(expected)) << "row " << row << " for top line " << topLine;
    }
  }

  void PressEscAndExpectCleanEnd() {
    t().Send(keys::kEsc);
    auto status = t().WaitExit();
    ASSERT_TRUE(status) << "the viewer did not end on Esc\n" << t().ScreenText();
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
    EXPECT_TRUE(t().Modes().Clean()) << t().Modes().Describe();
  }

  std::vector<std::string> guide_ = GuideLines();
  std::unique_ptr<Terminal> term_;
  int statusRow_ = 25;
};

TEST_F(Viewer, FirstScreenShowsTopBarGuideAndStatusLine) {
  Start();
  ASSERT_FALSE(guide_.empty());
  // The xterm has a mouse, so row 1 holds the buttons and the four arrows.
  EXPECT_EQ(t().RowText(1),
            "== [F1=Help] [Esc] [Alt-M] [Alt-B] [Alt-D] [PgUp] [PgDn] [Find] [F3]  "
            "\u2190 \u2192 \u2191 \u2193 ==");
  ExpectDocumentFrom(1);
  std::string status = t().RowText(25);
  EXPECT_EQ(status.substr(0, 32), "==" + Padded("KIVO User's Guide", 29) + " ");
  auto s = ParseStatus(status);
  ASSERT_TRUE(s) << status;
  EXPECT_EQ(s->topLine, 1);
  EXPECT_EQ(s->lineCount, static_cast<int>(guide_.size()));
  EXPECT_EQ(s->leftColumn, 1);
  size_t longest = 0;
  for (const auto& line : guide_) longest = std::max(longest, line.size());
  EXPECT_EQ(s->longestLine, static_cast<int>(longest));
  // Colours: bars in bright white on blue, the text in bright white on black.
  EXPECT_EQ(t().CellAt(25, 1).bg, 4);
  EXPECT_EQ(t().CellAt(1, 80).bg, 4);
  EXPECT_EQ(t().CellAt(2, 1).fg, 15);
  EXPECT_EQ(t().CellAt(2, 1).bg, 0);
  EXPECT_FALSE(t().AltScreen());
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, RealKeysScrollAndTheStatusLineFollows) {
  Start();
  const int lineCount = static_cast<int>(guide_.size());
  struct Step {
    std::string_view key;
    int topLine;
  };
  const Step steps[] = {
      {keys::kDown, 2},
      {keys::kPgDn, 2 + kPageLines},
      {keys::kUp, 1 + kPageLines},
      {keys::kEnd, lineCount - kPageLines},
      {keys::kPgUp, lineCount - 2 * kPageLines},
      {keys::kHome, 1},
  };
  for (const Step& step : steps) {
    t().Send(step.key);
    ASSERT_TRUE(WaitForTopLine(step.topLine)) << "expected top line " << step.topLine << "\n"
                                              << t().ScreenText();
    ExpectDocumentFrom(step.topLine);
  }
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, EscClearsTheStatusRowAndLeavesTheCursorAboveIt) {
  Start();
  t().Send(keys::kDown);
  ASSERT_TRUE(WaitForTopLine(2));
  PressEscAndExpectCleanEnd();
  EXPECT_EQ(t().RowText(25), Padded("")) << t().ScreenText();
  EXPECT_EQ(t().CursorPos(), std::make_pair(24, 1));
  // The last screen stays.
  EXPECT_EQ(t().RowText(2), Padded(guide_[1].substr(0, 80)));
}

TEST_F(Viewer, MouseButtonsOfTheTopBarAndTheRightButtonWork) {
  Start();
  EXPECT_NE(t().MouseMode(), 0);
  // A left click on "[PgDn]" (columns 51-56 of row 1).
  t().Send(keys::MouseMove(1, 53));
  t().Send(keys::MousePress(0, 1, 53) + keys::MouseRelease(0, 1, 53));
  ASSERT_TRUE(WaitForTopLine(1 + kPageLines)) << t().ScreenText();
  // A left click on a document row does nothing; the down arrow (column 77) moves one line.
  t().Send(keys::MouseMove(10, 20) + keys::MousePress(0, 10, 20) + keys::MouseRelease(0, 10, 20));
  t().Send(keys::MouseMove(1, 77) + keys::MousePress(0, 1, 77) + keys::MouseRelease(0, 1, 77));
  ASSERT_TRUE(WaitForTopLine(2 + kPageLines)) << t().ScreenText();
  // The right button anywhere leaves, as Esc does.
  t().Send(keys::MouseMove(12, 40) + keys::MousePress(2, 12, 40) + keys::MouseRelease(2, 12, 40));
  auto status = t().WaitExit();
  ASSERT_TRUE(status) << t().ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(t().Modes().Clean()) << t().Modes().Describe();
}

// An SGR wheel report: button 64 is a notch up, 65 a notch down.
std::string Wheel(bool down, int row, int col) {
  return "\x1b[<" + std::to_string(down ? 65 : 64) + ";" + std::to_string(col) + ";" +
         std::to_string(row) + "M";
}

// The cell shows the mouse pointer: its colours are the cell's own exchanged.
bool PointerAt(Terminal& t, int row, int col) {
  return t.CellAt(row, col).bg != t.CellAt(row, col == 1 ? 2 : col - 1).bg;
}

TEST_F(Viewer, ClickOnFindThenTypingSearchesForTheTypedText) {
  Start();
  // A click on "[Find]" (columns 58-63): the release must not move the pointer into the
  // field that the press opened, so the text typed lands on the field's first cells.
  // As a hand clicks: the release comes after the prompt is up.
  t().Send(keys::MouseMove(1, 60));
  t().Send(keys::MousePress(0, 1, 60));
  ASSERT_TRUE(t().WaitForText("Search for what character string? ")) << t().ScreenText();
  t().Send(keys::MouseRelease(0, 1, 60));
  // The caret (the field's colours exchanged) stays on the first cell: it never jumps to
  // the last one (column 54), however long the field polls the mouse.
  EXPECT_FALSE(t().WaitUntil([&] { return t().CellAt(25, 54).bg != t().CellAt(25, 53).bg; }, 0.5))
      << t().RowText(25);
  EXPECT_NE(t().CellAt(25, 35).bg, t().CellAt(25, 36).bg);
  t().Send("ruler");
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(25).substr(34, 6) == "ruler "; }))
      << t().RowText(25);
  t().Send(keys::kEnter);
  // The search puts the first line holding "ruler" (in any case) at the top.
  int found = 0;
  for (size_t i = 0; i < guide_.size() && found == 0; ++i) {
    std::string upper = guide_[i];
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.find("RULER") != std::string::npos) found = static_cast<int>(i) + 1;
  }
  ASSERT_GT(found, 1);
  ASSERT_TRUE(WaitForTopLine(found)) << t().ScreenText();
  // The field closed with the pointer back on the button, drawn there.
  ASSERT_TRUE(t().WaitUntil([&] { return PointerAt(t(), 1, 60); })) << t().ScreenText();
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, PointerCellIsDrawnOnceTheMouseIsUsedAndNotUnderTheRuler) {
  Start();
  // Before any mouse report no cell is marked: the terminal shows its own pointer.
  EXPECT_FALSE(PointerAt(t(), 1, 6)) << "a pointer cell before the mouse was used";
  t().Send(keys::MouseMove(5, 10));
  ASSERT_TRUE(t().WaitUntil([&] { return PointerAt(t(), 5, 10); })) << t().ScreenText();
  EXPECT_FALSE(PointerAt(t(), 1, 6));
  t().Send(keys::Alt('r'));
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(1).find("[F1=Help]") == std::string::npos; }))
      << t().ScreenText();
  t().Send(keys::MouseMove(6, 12));
  t().Send(keys::kDown);
  ASSERT_TRUE(WaitForTopLine(2)) << t().ScreenText();
  EXPECT_FALSE(PointerAt(t(), 5, 10));
  EXPECT_FALSE(PointerAt(t(), 6, 12));
  t().Send(keys::Alt('r'));
  ASSERT_TRUE(t().WaitUntil([&] { return PointerAt(t(), 6, 12); })) << t().ScreenText();
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, WheelScrollsThreeLinesANotchButNotUnderTheRuler) {
  Start();
  t().Send(Wheel(true, 10, 10));
  ASSERT_TRUE(WaitForTopLine(4)) << t().ScreenText();
  ExpectDocumentFrom(4);
  t().Send(Wheel(true, 10, 10) + Wheel(true, 10, 10));
  ASSERT_TRUE(WaitForTopLine(10)) << t().ScreenText();
  t().Send(Wheel(false, 10, 10));
  ASSERT_TRUE(WaitForTopLine(7)) << t().ScreenText();
  t().Send(Wheel(false, 3, 3) + Wheel(false, 3, 3) + Wheel(false, 3, 3));
  ASSERT_TRUE(WaitForTopLine(1)) << t().ScreenText();
  ExpectDocumentFrom(1);
  // Under the ruler the wheel does nothing, then or later.
  t().Send(keys::Alt('r'));
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(1).find("[F1=Help]") == std::string::npos; }))
      << t().ScreenText();
  // (A key sent with the turns is taken first, as keys always are; the drawing after it
  // shows that the loop has come round to the mouse before Alt-R is sent.)
  t().Send(Wheel(true, 10, 10) + Wheel(true, 10, 10) + std::string(keys::kDown));
  ASSERT_TRUE(WaitForTopLine(2)) << t().ScreenText();
  t().Send(keys::Alt('r'));
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(1).find("[F1=Help]") != std::string::npos; }))
      << t().ScreenText();
  t().Send(keys::kDown);
  ASSERT_TRUE(WaitForTopLine(3)) << t().ScreenText();
  ExpectDocumentFrom(3);
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, GotoPromptTakesTypedDigits) {
  Start();
  t().Send("g");
  ASSERT_TRUE(t().WaitForText("Goto which line? ")) << t().ScreenText();
  EXPECT_EQ(t().RowText(25).substr(0, 17), "Goto which line? ");
  t().Send("30");
  t().Send(keys::kEnter);
  ASSERT_TRUE(WaitForTopLine(30)) << t().ScreenText();
  ExpectDocumentFrom(30);
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, ShellEscapeRunsTheShellAndRedrawsTheDocument) {
  Start(25, 80, {{"SHELL", "/bin/sh"}, {"PS1", "shell> "}});
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(1 + kPageLines));
  t().Send(keys::Alt('j'));
  ASSERT_TRUE(t().WaitForText("Type exit to return to KIVO")) << t().ScreenText();
  ASSERT_TRUE(t().WaitForText("shell> ")) << t().ScreenText();
  TerminalModes inShell = t().Modes();
  EXPECT_TRUE(inShell.canonical && inShell.echo && inShell.cursorVisible && inShell.mouseMode == 0)
      << inShell.Describe();
  t().Send("echo shell-$((6*7))\r");
  ASSERT_TRUE(t().WaitForText("shell-42")) << t().ScreenText();
  t().Send("exit\r");
  ASSERT_TRUE(t().WaitUntil([&] {
    auto s = CurrentStatus();
    return s && s->topLine == 1 + kPageLines && !t().HasText("shell-42") &&
           !t().HasText("Type exit");
  })) << t().ScreenText();
  ExpectDocumentFrom(1 + kPageLines);
  t().Send(keys::kDown);
  ASSERT_TRUE(WaitForTopLine(2 + kPageLines)) << t().ScreenText();
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, ShortTerminalIsAShortScreenThatGrowsBackTo25Rows) {
  Start(24, 80);
  EXPECT_NE(t().RowText(1).find("[F1=Help]"), std::string::npos);
  EXPECT_EQ(t().RowText(24).substr(0, 19), "==KIVO User's Guide");
  // 24 rows: a page of 19 lines, rows 2 to 23 show 22 lines.
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(20)) << t().ScreenText();
  ExpectDocumentFrom(20);
  t().Resize(25, 80);
  statusRow_ = 25;
  ASSERT_TRUE(WaitForTopLine(20)) << t().ScreenText();
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(24) == Padded(guide_[41].substr(0, 80)); }))
      << t().ScreenText();
  ExpectDocumentFrom(20);
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(20 + kPageLines)) << t().ScreenText();
  PressEscAndExpectCleanEnd();
}

// PgDn from the first line to the end in a short terminal: each page steps by the rows
// minus 5 and every line of the document is shown on some page, none skipped.
class ShortViewer : public Viewer, public ::testing::WithParamInterface<int> {};

TEST_P(ShortViewer, PgDnShowsEveryLineOfTheDocument) {
  const int rows = GetParam();
  const int pageLines = rows - 5;
  const int lineCount = static_cast<int>(guide_.size());
  Start(rows, 80);
  std::vector<int> shown(guide_.size() + 1, 0);
  int top = 1;
  for (;;) {
    ExpectDocumentFrom(top);
    for (int row = 2; row < rows; ++row)
      if (top + row - 2 <= lineCount) ++shown[static_cast<size_t>(top + row - 2)];
    EXPECT_EQ(t().RowText(rows).substr(0, 19), "==KIVO User's Guide");
    if (lineCount - pageLines < top) break;
    t().Send(keys::kPgDn);
    top += pageLines;
    ASSERT_TRUE(WaitForTopLine(top)) << "expected top line " << top << "\n" << t().ScreenText();
  }
  for (int line = 1; line <= lineCount; ++line)
    EXPECT_GE(shown[static_cast<size_t>(line)], 1) << "line " << line << " never shown";
  PressEscAndExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Heights, ShortViewer, ::testing::Values(20, 12, 6),
                         [](const auto& info) { return std::to_string(info.param) + "Rows"; });

TEST_F(Viewer, ResizeBelowFiftyRowsInTheTallModeReturnsTo25Rows) {
  Start(50, 80);
  t().Send(keys::Alt('e'));
  statusRow_ = 50;
  ASSERT_TRUE(WaitForTopLine(1)) << t().ScreenText();
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(46)) << t().ScreenText();
  t().Resize(25, 80);
  statusRow_ = 25;
  ASSERT_TRUE(WaitForTopLine(46)) << t().ScreenText();
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(24) == Padded(guide_[67].substr(0, 80)); }))
      << t().ScreenText();
  ExpectDocumentFrom(46);
  // Pages are 20 lines again, and Alt-E asks for a height the terminal cannot show no more.
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(66)) << t().ScreenText();
  t().Send(keys::Alt('e'));
  t().Send(keys::kUp);
  ASSERT_TRUE(WaitForTopLine(65)) << t().ScreenText();
  ExpectDocumentFrom(65);
  PressEscAndExpectCleanEnd();
}

// A terminal of 120 by 40: Alt-E fills its 40 rows (pages of 35), and again goes back to 25.
TEST_F(Viewer, AltEOnAFortyRowTerminalUsesEveryRow) {
  Start(40, 120);
  EXPECT_EQ(t().RowText(25).substr(0, 19), "==KIVO User's Guide");
  t().Send(keys::Alt('e'));
  statusRow_ = 40;
  ASSERT_TRUE(WaitForTopLine(1)) << t().ScreenText();
  for (int row = 2; row < 40; ++row)
    EXPECT_EQ(t().RowText(row).substr(0, 80), Padded(guide_[row - 2].substr(0, 80))) << row;
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(36)) << t().ScreenText();
  EXPECT_EQ(t().RowText(39).substr(0, 80), Padded(guide_[72].substr(0, 80)));
  t().Send(keys::Alt('e'));
  statusRow_ = 25;
  ASSERT_TRUE(WaitForTopLine(36)) << t().ScreenText();
  ASSERT_TRUE(t().WaitUntil([&] {
    return t().RowText(40).find_first_not_of(' ') == std::string::npos;
  })) << t().ScreenText();
  PressEscAndExpectCleanEnd();
}

TEST_F(Viewer, TooSmallATerminalSaysSoAndWaitsForARoomierOne) {
  Start(12, 80);
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(8)) << t().ScreenText();
  t().Resize(4, 80);
  ASSERT_TRUE(t().WaitForText("The terminal is too small: make it 6 rows or more, or press Esc"))
      << t().ScreenText();
  // Room again: the view comes back as it was, and a key sent right after the resize counts.
  t().Resize(12, 80);
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(15)) << t().ScreenText();
  ExpectDocumentFrom(15);
  t().Resize(5, 80);
  ASSERT_TRUE(t().WaitForText("The terminal is too small")) << t().ScreenText();
  t().Send(keys::kEsc);
  auto status = t().WaitExit();
  ASSERT_TRUE(status) << t().ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(t().Modes().Clean()) << t().Modes().Describe();
}

TEST_F(Viewer, HelpScreenOnF1ClosesOnAClickWithoutLeaving) {
  Start();
  t().Send(keys::kPgDn);
  ASSERT_TRUE(WaitForTopLine(1 + kPageLines));
  const char* const help[] = {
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
      "",
      "No lines are marked at this point.",
      "No search word in the queue.",
  };
  // Closed once by the right button and once by a left click on a document row: neither
  // is carried out as a command (the right button does not end the viewer). Keys are not
  // used as closers here: the help's key wait first drains the keyboard, and on the host a
  // key that arrives within the drain's idle poll after the prompt appeared is drained too.
  const std::string closers[] = {keys::MousePress(2, 10, 10) + keys::MouseRelease(2, 10, 10),
                                 keys::MousePress(0, 12, 5) + keys::MouseRelease(0, 12, 5)};
  for (const std::string& closer : closers) {
    t().Send(keys::kF1);
    ASSERT_TRUE(t().WaitForText("Press a key to return to document")) << t().ScreenText();
    for (size_t i = 0; i < std::size(help); ++i)
      EXPECT_EQ(t().RowText(static_cast<int>(i) + 2), Padded(help[i])) << "help row " << i + 2;
    t().Send(closer);
    ASSERT_TRUE(WaitForTopLine(1 + kPageLines)) << t().ScreenText();
    ExpectDocumentFrom(1 + kPageLines);
    EXPECT_TRUE(t().Running());
  }
  PressEscAndExpectCleanEnd();
}

// A terminal of 12 rows shows the help in two pages: eleven lines and the question for more
// on the status row, then the rest and the prompt. Clicks turn the page and close it.
TEST_F(Viewer, HelpOnAShortTerminalComesAPageAtATime) {
  Start(12, 80);
  t().Send(keys::kF1);
  ASSERT_TRUE(t().WaitForRow(12, "Press a key for more help, Esc to return to document"))
      << t().ScreenText();
  EXPECT_EQ(t().RowText(1), Padded("KIVO file viewer, from the KIVO project."));
  EXPECT_EQ(t().RowText(2).substr(0, 15), "Available keys:");
  EXPECT_EQ(t().RowText(11).substr(0, 12), "  Shift-Tab ");
  t().Send(keys::Click(keys::MouseEncoding::kSgr, 0, 5, 5));
  ASSERT_TRUE(t().WaitForText("Press a key to return to document")) << t().ScreenText();
  EXPECT_EQ(t().RowText(1), Padded("  Ctrl-Right move to far right of doc     "));
  EXPECT_EQ(t().RowText(4), Padded(""));
  EXPECT_EQ(t().RowText(5), Padded("No lines are marked at this point."));
  EXPECT_EQ(t().RowText(6), Padded("No search word in the queue."));
  EXPECT_EQ(t().RowText(7), Padded("Press a key to return to document"));
  t().Send(keys::Click(keys::MouseEncoding::kSgr, 0, 5, 5));
  ASSERT_TRUE(t().WaitUntil([&] { return !t().HasText("Press a key"); })) << t().ScreenText();
  statusRow_ = 12;
  ASSERT_TRUE(WaitForTopLine(1)) << t().ScreenText();
  PressEscAndExpectCleanEnd();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(Viewer, CtrlFEjectsAPageOnThePrinterAndLeavesTheScreen) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string printer = dir.path() + "/lpt1.out";
  Start(25, 80, {{"KIVO_LPT1", printer}});
  t().Send(keys::kDown);
  ASSERT_TRUE(WaitForTopLine(2));
  const std::string before = t().ScreenText();
  t().Send("\x06");  // Ctrl-F
  ASSERT_TRUE(t().WaitUntil([&] { return ReadFile(printer) == "\x0c\r\n"; }))
      << "printer got: " << ReadFile(printer);
  // Ctrl-P does the same; the screen stays as it was.
  t().Send("\x10");
  ASSERT_TRUE(t().WaitUntil([&] { return ReadFile(printer) == "\x0c\r\n\x0c\r\n"; }))
      << "printer got: " << ReadFile(printer);
  t().Send(keys::kDown);
  ASSERT_TRUE(WaitForTopLine(3));
  PressEscAndExpectCleanEnd();
  EXPECT_NE(before.find("KIVO User's Guide"), std::string::npos);
}

// What the screen shows reaches the terminal before a slow step: the "Copying" message is
// on the status row while the printer has not taken the job.
TEST_F(Viewer, TheCopyingMessageIsShownWhileASlowPrinterWorks) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string go = dir.path() + "/go";
  const std::string out = dir.path() + "/printed";
  const std::string script = dir.path() + "/slow-printer";
  std::ofstream(script) << "#!/bin/sh\nwhile [ ! -e " << go << " ]; do sleep 0.05; done\ncat > "
                        << out << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  Start(25, 80, {{"KIVO_LPT1", "|" + script}});
  t().Send(keys::Alt('p'));
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(25).rfind("PRINT", 0) == 0; }))
      << t().ScreenText();
  t().Send("f");
  // The printer does not read until told to: the message must be on the screen by then.
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(25).rfind("Copying ", 0) == 0; }))
      << t().ScreenText();
  EXPECT_NE(t().RowText(25).find(" bytes to "), std::string::npos) << t().RowText(25);
  std::ofstream(go) << "";
  ASSERT_TRUE(WaitForTopLine(1)) << t().ScreenText();
  ASSERT_TRUE(t().WaitUntil([&] { return ReadFile(out).size() > 1000; }));
  PressEscAndExpectCleanEnd();
}

// The start-up line and the settings file's name are sent to the terminal before the first
// screen replaces them.
TEST(ViewerStartUp, TheStartUpLinesReachTheTerminal) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/KIVO.INI") << "";
  LaunchOptions options;
  options.rows = 25;
  options.cols = 80;
  options.workingDirectory = dir.path();
  Terminal t({ViewerPath()}, options);
  ASSERT_TRUE(t.WaitForText("KIVO User's Guide")) << t.ScreenText();
  const std::string& sent = t.Output();
  EXPECT_NE(sent.find("KIVO file viewer"), std::string::npos);
  EXPECT_NE(sent.find("Reading file..."), std::string::npos);
  EXPECT_NE(sent.find("Using "), std::string::npos);
  EXPECT_NE(sent.find("KIVO.INI..."), std::string::npos);
  t.Send(keys::kEsc);
  ASSERT_TRUE(t.WaitExit());
}

// A start that prints no line shows its first screen in one update: no cleared screen goes
// ahead of it, whose rows would be erased and then written again.
TEST(ViewerStartUp, TheFirstScreenComesWithoutAClearedOneBeforeIt) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string viewer = dir.path() + "/quiet";
  std::vector<std::string> makeArgs = {std::string(KIVO_BINARY_DIR) + "/configqz",
                                       "make",
                                       dir.Write("quiet.txt", "first line\nsecond line\n"),
                                       "-o",
                                       viewer,
                                       "--viewer",
                                       std::string(KIVO_BINARY_DIR) + "/kivo-image",
                                       "--name",
                                       "QUIET"};
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
  makeArgs.push_back("--allow-stray-markers");
#endif
  PipedRun make = RunWithPipes(makeArgs);
  ASSERT_TRUE(make.status.exited && make.status.code == 0) << make.out << make.err;
  LaunchOptions options;
  options.rows = 25;
  options.workingDirectory = dir.path();
  Terminal t({viewer}, options);
  ASSERT_TRUE(t.WaitForText("second line")) << t.ScreenText();
  const std::string before = t.Output().substr(0, t.Output().find("first line"));
  EXPECT_EQ(before.find("\x1b[K"), std::string::npos) << before;
  t.Send(keys::kEsc);
  ASSERT_TRUE(t.WaitExit());
}

// A document of our own whose text holds the bytes a terminal would obey, written in UTF-8
// as their code page 437 glyphs: ESC [ 2 J, ESC [ H, SO, SI, BEL, TAB, FF and the 8-bit CSI.
TEST(ViewerDocument, ControlBytesOfTheDocumentAreShownAsGlyphsNotObeyed) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string line1 =
      "\u2190[2J\u2190[H\u266BX\u263C\u2022\u25CBtab\u2640ff\u00A2"
      "2J end";
  {
    std::ofstream doc(dir.path() + "/doc.txt", std::ios::binary);
    doc << line1 << "\r\n"
        << "second line\r\n";
  }
  const std::string viewer = dir.path() + "/ctl";
  std::vector<std::string> makeArgs = {std::string(KIVO_BINARY_DIR) + "/configqz",
                                       "make",
                                       dir.path() + "/doc.txt",
                                       "-o",
                                       viewer,
                                       "--viewer",
                                       std::string(KIVO_BINARY_DIR) + "/kivo-image",
                                       "--name",
                                       "CTL",
                                       "--title",
                                       "Controls",
                                       "--date",
                                       "01/02/03"};
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
  makeArgs.push_back("--allow-stray-markers");
#endif
  PipedRun make = RunWithPipes(makeArgs);
  ASSERT_TRUE(make.status.exited && make.status.code == 0) << make.status.Describe() << "\n"
                                                           << make.out << make.err;

  LaunchOptions options;
  options.rows = 25;
  options.workingDirectory = dir.path();
  Terminal t({viewer}, options);
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).rfind("==Controls", 0) == 0; }))
      << t.ScreenText();
  EXPECT_EQ(t.RowText(2), Padded(line1));
  EXPECT_EQ(t.RowText(3), Padded("second line"));
  EXPECT_NE(t.RowText(1).find("[F1=Help]"), std::string::npos) << "row 1 was not cleared";
  auto s = ParseStatus(t.RowText(25));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->lineCount, 2);
  t.Send(keys::kEsc);
  auto status = t.WaitExit();
  ASSERT_TRUE(status) << t.ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_EQ(StrayControls(t.Output()), "");
}

// ---------------------------------------------------------------------------------------------
// Without a terminal.

TEST(ViewerWithoutTerminal, UsageRequestPrintsTheUsageTextToAPipe) {
  PipedRun run = RunWithPipes({ViewerPath(), "/?"});
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe();
  // The delivered defaults hold ".", so the short form follows the credit line.
  const std::string rest =
      "  KIVO [ /line ] [ /MONO | /-MONO | /COLOR | /-COLOR ] \n"
      "    [ /Pport ] [ /-I ] [ /? ]\n"
      "where:\n"
      "  /line  says to put the given line number at the top of the screen.\n"
      "         Defaults to /1\n"
      "  /Pport is the printer location.  Normally Defaults to /PLPT1: \n"
      "         Default can be overwritten by CONFIGQZ.EXE or KIVO.INI file\n"
      "  /-I    skip reading KIVO.INI file if one found (see KIVOINIT.DOC)\n"
      "  /MONO or /-COLOR  forces monochrome mode\n"
      "  /-MONO or /COLOR  switches to color mode and is typically the default,\n"
      "         CONFIGQZ-able\n"
      "  /? or /HELP or HELP gives you this syntactical help\n"
      "\n"
      "Once you're in the program, press F1 to see a list of key options.\n";
  // The start-up line belongs to the screen: a pipe gets only the usage text.
  std::string usage = run.out;
  size_t creditEnd = usage.find('\n');
  ASSERT_NE(creditEnd, std::string::npos) << usage;
  std::string credit = usage.substr(0, creditEnd);
  EXPECT_EQ(credit.rfind("KIVO ", 0), 0u) << credit;
  EXPECT_TRUE(credit.size() > 17 &&
              credit.compare(credit.size() - 17, 17, "  Command syntax:") == 0)
      << credit;
  EXPECT_EQ(usage.substr(creditEnd + 1), rest);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "no terminal controls in a pipe";
}

// With standard output a pipe or a file the document is written there as configqz extract
// writes it (UTF-8, LF), whatever standard input is, and the run ends with status 0.
TEST(ViewerWithoutTerminal, StandardOutputAPipeOrAFileGetsTheDocumentAsText) {
  PipedRun extract =
      RunWithPipes({std::string(KIVO_BINARY_DIR) + "/configqz", "extract", ViewerPath()});
  ASSERT_TRUE(extract.status.exited && extract.status.code == 0) << extract.err;
  std::string guide;
  for (const std::string& line : GuideLines()) guide += line + "\n";
  EXPECT_EQ(extract.out, guide);

  PipedRun run = RunWithPipes({ViewerPath()}, 10, "/tmp");
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe() << run.err;
  EXPECT_EQ(run.out, extract.out);
  EXPECT_EQ(run.err, "");

  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = dir.path() + "/guide.txt";
  PipedRun toFile =
      RunWithPipes({"/bin/sh", "-c", "exec \"$0\" >\"$1\" </dev/null", ViewerPath(), file});
  EXPECT_TRUE(toFile.status.exited && toFile.status.code == 0) << toFile.status.Describe();
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), extract.out);
  EXPECT_EQ(toFile.err, "");
}

// In a pipeline the reader gets the first lines; a full disk is reported with status 1.
TEST(ViewerWithoutTerminal, InAPipelineAndOnAFullDisk) {
  PipedRun head = RunWithPipes({"/bin/sh", "-c", "\"$0\" | head -n 2", ViewerPath()});
  EXPECT_TRUE(head.status.exited && head.status.code == 0) << head.status.Describe();
  std::string first2;
  const auto guide = GuideLines();
  for (size_t i = 0; i < 2 && i < guide.size(); ++i) first2 += guide[i] + "\n";
  EXPECT_EQ(head.out, first2);

  PipedRun full = RunWithPipes({"/bin/sh", "-c", "exec \"$0\" >/dev/full", ViewerPath()});
  EXPECT_TRUE(full.status.exited && full.status.code == 1) << full.status.Describe();
  EXPECT_EQ(full.err, "kivo: cannot write to standard output: No space left on device\n");
}

TEST(ViewerWithoutTerminal, StandardInputNotATerminalIsRefusedToo) {
  LaunchOptions options;
  options.workingDirectory = "/tmp";
  Terminal t({"/bin/sh", "-c", "exec \"$0\" </dev/null", ViewerPath()}, options);
  auto status = t.WaitExit();
  ASSERT_TRUE(status) << t.ScreenText();
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  EXPECT_TRUE(t.Modes().Clean()) << t.Modes().Describe();
  EXPECT_FALSE(t.HasText("KIVO User's Guide")) << t.ScreenText();
}

}  // namespace
}  // namespace kivo::e2e
