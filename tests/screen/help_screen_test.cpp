// The help screen on the scripted machine: the whole picture for each marked and search
// state at 25 and 50 rows, the logo in front of the prompt, and the closing key used up.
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

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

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

}  // namespace
}  // namespace kivo
