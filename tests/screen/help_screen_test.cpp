// The help screen on the scripted machine: the whole picture for each marked and search
// state at 25 and 50 rows, the logo in front of the prompt, the closing key used up, and the
// help a page at a time on screens shorter than it.
#include "viewer/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

const std::vector<std::string> kKeyLines = {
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

enum class State { Nothing, Marked, Searched };

struct HelpCase {
  const char* name;
  State state;
  int rows;
  std::vector<std::string> tail;  // the rows after the empty line, up to the prompt
};

const HelpCase kHelpCases[] = {
    {"Nothing25",
     State::Nothing,
     25,
     {"No lines are marked at this point.", "No search word in the queue."}},
    {"Nothing50",
     State::Nothing,
     50,
     {"No lines are marked at this point.", "No search word in the queue."}},
    {"Marked25",
     State::Marked,
     25,
     {"Current line range marked:          7 to    46", "No search word in the queue."}},
    {"Marked50",
     State::Marked,
     50,
     {"Current line range marked:          7 to    46", "No search word in the queue."}},
    {"Searched25",
     State::Searched,
     25,
     {"No lines are marked at this point.", "Last search text was \"ABC\", found at line 12",
      "  Pressing F3 will search for next occurrence of it."}},
    {"Searched50",
     State::Searched,
     50,
     {"No lines are marked at this point.", "Last search text was \"ABC\", found at line 12",
      "  Pressing F3 will search for next occurrence of it."}},
};

std::vector<std::string> Document() {
  std::vector<std::string> lines = NumberedLines(60);
  lines[11] = "the abc line";
  return lines;
}

// The view fields a person would notice change.
std::vector<int32_t> Fields(const ViewState& v) {
  return {v.pageLines, v.topLine,     v.leftColumn,    v.markFirst, v.markLast,
          v.foundLine, v.foundColumn, v.foundPosition, v.rulerOn};
}

class HelpScreenTest : public ViewerTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpScreenTest, ShowsKeysMarksAndSearchFromRowOne) {
  const HelpCase& c = GetParam();
  Load(Document());
  if (c.rows != 25) {
    SetScreenRows(sm.machine, c.rows);
    p.view.pageLines = static_cast<int16_t>(c.rows - 5);
  }
  if (c.state == State::Marked) {
    p.view.markFirst = 7;
    p.view.markLast = 46;
  }
  if (c.state == State::Searched) {
    p.searchText = "ABC";
    p.view.foundLine = 12;
  }
  p.view.topLine = 5;
  Draw();
  const ViewState before = p.view;

  sm.keyboard.Pause(1).Key("q");
  ShowHelp(p);

  std::vector<std::string> expected = {"KIVO file viewer, from the KIVO project."};
  expected.insert(expected.end(), kKeyLines.begin(), kKeyLines.end());
  expected.push_back("");
  expected.insert(expected.end(), c.tail.begin(), c.tail.end());
  expected.push_back("Press a key to return to document");
  for (int row = 1; row <= c.rows; ++row) {
    std::string want = row <= static_cast<int>(expected.size())
                           ? expected[static_cast<size_t>(row - 1)]
                           : std::string();
    EXPECT_EQ(Row(row), Padded(want)) << "row " << row;
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(Attr(row, column), p.colors.textAttr) << row << "," << column;
  }
  EXPECT_LT(expected[0].size(), 80u);
  EXPECT_EQ(sm.machine.video.cursorRow, static_cast<int>(expected.size()));
  EXPECT_EQ(sm.machine.video.cursorColumn, 34);
  EXPECT_TRUE(sm.keyboard.Empty());
  EXPECT_EQ(Fields(p.view), Fields(before));
}

INSTANTIATE_TEST_SUITE_P(States, HelpScreenTest, ::testing::ValuesIn(kHelpCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HelpTest : public ViewerTest {};

TEST_F(HelpTest, SearchLineAfterRealSearchShowsCapitals) {
  Load(Document());
  sm.keyboard.Key("/").Type("abc\r").Press(kKeyF1).Pause(0.5).Key("x").Key("\x1b");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_NE(sm.display.consoleOutput.find("Last search text was \"ABC\", found at line 12\n"),
            std::string::npos);
}

TEST_F(HelpTest, PromptFollowsLogoString) {
  Load(NumberedLines(5));
  p.logoString = "\xb0\xb1\xb2 ";
  sm.keyboard.Pause(0.1).Key("q");
  ShowHelp(p);
  EXPECT_EQ(Row(18), Padded("\xb0\xb1\xb2 Press a key to return to document"));
  EXPECT_EQ(sm.machine.video.cursorColumn, 38);
}

TEST_F(HelpTest, LeftAloneReturnsAfterSixThousandSeconds) {
  Load(NumberedLines(5));
  const double start = sm.clock.now;
  ShowHelp(p);
  EXPECT_NEAR(sm.clock.now - start, 6000.0, 0.1);
}

// The key or click that closes the help screen is used up: the loop then needs its own Esc.
struct ClosingCase {
  const char* name;
  void (*closeWith)(ScriptedKeyboard&);
};

const ClosingCase kClosingCases[] = {
    {"Esc", [](ScriptedKeyboard& k) { k.Key("\x1b"); }},
    {"G", [](ScriptedKeyboard& k) { k.Key("G"); }},
    {"F1", [](ScriptedKeyboard& k) { k.Press(kKeyF1); }},
    {"LeftClick", [](ScriptedKeyboard& k) { k.MouseClick(0); }},
    {"RightClick", [](ScriptedKeyboard& k) { k.MouseClick(1); }},
};

class HelpClosingTest : public ViewerTest, public ::testing::WithParamInterface<ClosingCase> {
 protected:
  HelpClosingTest() : ViewerTest(2) {}
};

TEST_P(HelpClosingTest, ClosingKeyIsNotACommand) {
  Load(NumberedLines(60));
  p.view.topLine = 9;
  sm.keyboard.Press(kKeyF1).Pause(0.5);
  GetParam().closeWith(sm.keyboard);
  sm.keyboard.Pause(0.5).Key("\x1b");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_TRUE(sm.keyboard.Empty());  // the loop ended on the last Esc, not on the closing one
  EXPECT_EQ(p.view.topLine, 9);
  EXPECT_EQ(Row(2).substr(0, 7), "line 9 ");  // the document is back
  EXPECT_EQ(sm.display.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Closers, HelpClosingTest, ::testing::ValuesIn(kClosingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A screen shorter than the help: a page at a time, each read where the help waits for a key
// (the script runs out there). Every page but the last asks for more on the status row; the
// pages together show every line once, in order, and at 24 rows the one page is the one of 25.
class ShortHelpTest : public ViewerTest, public ::testing::WithParamInterface<int> {
 protected:
  ShortHelpTest() : ViewerTest(2) {}
};

TEST_P(ShortHelpTest, EveryLineIsSeenPageByPage) {
  const int rows = GetParam();
  Load(Document());
  sm.display.availableRows = rows;
  SetScreenRows(sm.machine, rows);
  p.view.pageLines = static_cast<int16_t>(rows - 5);
  p.view.markFirst = 7;
  p.view.markLast = 46;
  p.searchText = "ABC";
  p.view.foundLine = 12;
  std::vector<std::string> lines = {Padded("KIVO file viewer, from the KIVO project.")};
  for (const std::string& line : kKeyLines) lines.push_back(Padded(line));
  for (const char* line : {"", "Current line range marked:          7 to    46",
                           "Last search text was \"ABC\", found at line 12",
                           "  Pressing F3 will search for next occurrence of it."})
    lines.push_back(Padded(line));

  sm.keyboard.idleLimit = 10;
  std::vector<std::string> seen;
  int pages = 0;
  for (bool last = false; !last;) {
    ASSERT_LT(++pages, 10) << "no end to the pages";
    for (int k = 1; k < pages; ++k) sm.keyboard.Pause(0.1).Key(" ");
    EXPECT_THROW(ShowHelp(p), ScriptExhausted);
    int prompt = rows;
    while (prompt > 1 && Row(prompt) == Padded("")) --prompt;
    for (int row = 1; row < prompt; ++row) seen.push_back(Row(row));
    last = Row(prompt) == Padded("Press a key to return to document");
    if (!last) {
      EXPECT_EQ(prompt, rows) << "page " << pages;
      EXPECT_EQ(Row(prompt), Padded("Press a key for more help, Esc to return to document"));
    }
  }
  EXPECT_EQ(seen, lines);
  // rows - 1 lines a page, the last row kept for the question or the prompt.
  const int perPage = rows - 1;
  EXPECT_EQ(pages, (static_cast<int>(lines.size()) + perPage - 1) / perPage);
}

INSTANTIATE_TEST_SUITE_P(Heights, ShortHelpTest, ::testing::Values(24, 12, 6),
                         [](const auto& info) { return std::to_string(info.param) + "Rows"; });

// On a page that asks for more, Esc returns to the document at once and a key or a click shows
// the next page; whatever closes the help is used up, and the next key is a command again.
struct PageCase {
  const char* name;
  void (*answer)(ScriptedKeyboard&);
};

const PageCase kPageCases[] = {
    {"EscOnTheFirstPage", [](ScriptedKeyboard& k) { k.Key("\x1b"); }},
    {"KeyThenKey", [](ScriptedKeyboard& k) { k.Key("x").Pause(0.1).Key("y"); }},
    {"ClickThenEsc", [](ScriptedKeyboard& k) { k.MouseClickAt(0, 5, 5).Pause(0.1).Key("\x1b"); }},
};

class HelpPageTest : public ViewerTest, public ::testing::WithParamInterface<PageCase> {
 protected:
  HelpPageTest() : ViewerTest(2) {}
};

TEST_P(HelpPageTest, EscReturnsAndAnyOtherKeyTurnsThePage) {
  sm.display.availableRows = 12;
  Load(NumberedLines(60));
  p.view.topLine = 9;
  sm.keyboard.Press(kKeyF1).Pause(0.5);
  GetParam().answer(sm.keyboard);
  sm.keyboard.Pause(0.5).Press(kKeyDown).Key("\x1b");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_TRUE(sm.keyboard.Empty());
  EXPECT_EQ(p.view.topLine, 10);
  EXPECT_EQ(Row(2).substr(0, 8), "line 10 ");
  EXPECT_EQ(sm.display.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, HelpPageTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivo
