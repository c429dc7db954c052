// The mouse in the viewer: top-bar buttons by column, the right button, the ruler switching
// the mouse off, keys before counted presses, the pointer redrawn after each drawing, the
// wheel, a click on [Find] followed by typing, and clicks reported at their cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "support/viewer_fixture.h"
#include "viewer/command_loop.h"

namespace kivo {
namespace {

class MouseViewerTest : public ViewerTest {
 protected:
  MouseViewerTest() : ViewerTest(2) {}
};

TEST(TopBarCommandTest, ColumnTable) {
  struct Case {
    int first, last;
    int16_t code;
  };
  const Case cases[] = {{1, 3, 0},   {4, 12, kKeyF1},     {13, 13, 0}, {14, 18, kKeyEsc},
                        {19, 19, 0}, {20, 26, kKeyAltM},  {27, 27, 0}, {28, 34, kKeyAltB},
                        {35, 35, 0}, {36, 42, kKeyAltC},  {43, 43, 0}, {44, 49, kKeyPgUp},
                        {50, 50, 0}, {51, 56, kKeyPgDn},  {57, 57, 0}, {58, 63, 'f'},
                        {64, 64, 0}, {65, 69, kKeyF3},    {70, 70, 0}, {71, 71, kKeyLeft},
                        {72, 72, 0}, {73, 73, kKeyRight}, {74, 74, 0}, {75, 75, kKeyUp},
                        {76, 76, 0}, {77, 77, kKeyDown},  {78, 81, 0}};
  for (const Case& c : cases)
    for (int column = c.first; column <= c.last; ++column)
      EXPECT_EQ(TopBarCommand(column), c.code) << "column " << column;
}

TEST_F(MouseViewerTest, MouseTopBarAndPointerOnHelpAtStart) {
  Load(NumberedLines(100));
  EXPECT_EQ(p.view.mousePresent, 2);
  ASSERT_EQ(p.topBar.size(), 80u);
  EXPECT_EQ(p.topBar.substr(0, 12), "== [F1=Help]");
  EXPECT_EQ(static_cast<uint8_t>(p.topBar[70]), 27);
  EXPECT_EQ(static_cast<uint8_t>(p.topBar[76]), 25);
  int16_t row = 0, column = 0;
  sm.mouse.GetPosition(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 6);
  EXPECT_FALSE(sm.mouse.Visible());  // hidden until the first drawing
  Draw();
  EXPECT_TRUE(sm.mouse.Visible());
}

TEST_F(MouseViewerTest, ClickOnPgDnMovesAPageAndArrowsScroll) {
  Load(NumberedLines(100));
  sm.keyboard.MouseMove(1, 52).MouseClick(0).Pause(0.1);
  sm.keyboard.MouseMove(1, 77).MouseClick(0).Pause(0.1);
  sm.keyboard.Key("\x1b");
  RunLoop();
  EXPECT_EQ(p.view.topLine, 22);
}

TEST_F(MouseViewerTest, ClicksBetweenButtonsAndOnOtherRowsDoNothing) {
  Load(NumberedLines(100));
  sm.keyboard.MouseMove(1, 13).MouseClick(0).Pause(0.1);
  sm.keyboard.MouseMove(5, 52).MouseClick(0).Pause(0.1).Key("\x1b");
  RunLoop();
  EXPECT_EQ(p.view.topLine, 1);
  EXPECT_EQ(sm.display.beeps, 0);
}

TEST_F(MouseViewerTest, RightButtonLeavesFromAnywhere) {
  Load(NumberedLines(100));
  sm.keyboard.MouseMove(12, 40).MouseClick(1);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_TRUE(sm.keyboard.Empty());
}

TEST_F(MouseViewerTest, RulerSwitchesTheMouseOffEntirely) {
  Load(NumberedLines(100));
  sm.keyboard.Press(kKeyAltR).MouseMove(1, 52).MouseClick(0).MouseClick(1).Pause(0.2);
  sm.keyboard.Key("\x1b");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.topLine, 1);
  int16_t left = 0, right = 0;
  sm.mouse.GetPresses(left, right);
  EXPECT_EQ(left + right, 2);  // still counted by the driver, never consumed
}

TEST_F(MouseViewerTest, WaitingKeyIsTakenBeforeCountedPresses) {
  Load(NumberedLines(100));
  // The press on [PgDn] is counted before the Down key is read; Down runs first, then PgDn.
  sm.keyboard.MouseMove(1, 52).MouseClick(0).Press(kKeyDown).Pause(0.1).Key("\x1b");
  RunLoop();
  EXPECT_EQ(p.view.topLine, 22);
}

TEST_F(MouseViewerTest, RightButtonOnTheHelpScreenOnlyClosesIt) {
  Load(NumberedLines(100));
  sm.keyboard.Press(kKeyF1).Pause(0.1).MouseClick(1).Pause(0.1).Press(kKeyDown).Key("\x1b");
  RunLoop();
  EXPECT_EQ(p.view.topLine, 2);  // the viewer went on after the help screen
}

TEST_F(MouseViewerTest, PointerIsHiddenWhileTheRulerIsShown) {
  Load(NumberedLines(100));
  sm.keyboard.Press(kKeyAltR).Press(kKeyEsc);
  RunLoop();
  EXPECT_FALSE(sm.mouse.Visible());
  // A prompt opened over the ruler puts the pointer back as it found it: hidden.
  sm.keyboard.Key("/").Type("line 9").Press(kKeyEnter).Press(kKeyEsc);
  CommandLoop(p);
  EXPECT_EQ(p.view.topLine, 9);
  EXPECT_FALSE(sm.mouse.Visible());
  sm.keyboard.Press(kKeyAltR).Press(kKeyEsc);
  CommandLoop(p);
  EXPECT_TRUE(sm.mouse.Visible());
}

// Wheel notches scroll three lines each, as three Up or Down keys with their clamps, and
// redraw only when the view moved.
TEST_F(MouseViewerTest, WheelScrollsThreeLinesANotch) {
  Load(NumberedLines(100));
  Draw();
  struct Step {
    int notches;
    int16_t topLine;
    bool redrawn;
  };
  const Step steps[] = {{1, 4, true},   {2, 10, true},   {-1, 7, true},
                        {-3, 1, true},  {-1, 1, false},  {32, 97, true},
                        {1, 100, true}, {1, 100, false}, {-33, 1, true}};
  for (const Step& step : steps) {
    uint32_t writes = sm.machine.video.writes;
    sm.keyboard.MouseWheel(step.notches).Pause(0.05).Press(kKeyEsc);
    EXPECT_EQ(CommandLoop(p), 0);
    EXPECT_EQ(p.view.topLine, step.topLine) << "after " << step.notches << " notches";
    EXPECT_EQ(sm.machine.video.writes != writes, step.redrawn) << "after " << step.notches;
    EXPECT_EQ(Row(2).substr(0, 9), ("line " + std::to_string(step.topLine) + "    ").substr(0, 9));
  }
  EXPECT_EQ(sm.display.beeps, 0);
}

// The wheel does nothing while the ruler is shown, in an input field or on the help screen,
// and what it turned there is not carried out afterwards.
TEST_F(MouseViewerTest, WheelIsIgnoredUnderTheRulerInAFieldAndOnTheHelpScreen) {
  Load(NumberedLines(100));
  sm.keyboard.Press(kKeyAltR).MouseWheel(2).Pause(0.1).Press(kKeyAltR).Pause(0.1);
  sm.keyboard.Key("/").Pause(0.05).MouseWheel(3).Pause(0.05).Type("line 50").Press(kKeyEnter);
  sm.keyboard.Pause(0.1);
  sm.keyboard.Press(kKeyF1).Pause(0.1).MouseWheel(1).Pause(0.2).MouseClick(0).Pause(0.1);
  sm.keyboard.Press(kKeyEsc);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.topLine, 50);
  EXPECT_EQ(p.searchText, "LINE 50");
  EXPECT_EQ(p.view.rulerOn, 0);
  EXPECT_EQ(sm.mouse.GetWheel(), 0);
}

// Clicks as a terminal reports them: a press and its release at the cell, with no motion
// before. The pointer starts on [F1=Help]; each click acts where it is pressed. After the
// click comes what the command asks for (typed), then Down and Esc: the Down shows whether
// the click left the loop reading keys (a help screen opened by mistake would take it).
struct PressOnlyCase {
  const char* name;
  int button, row, column;
  const char* typed;
  int16_t topLine, leftColumn, markFirst, markLast;
  bool left;  // the click itself ended the loop, Down and Esc are still waiting
};

class PressOnlyClickTest : public MouseViewerTest,
                           public ::testing::WithParamInterface<PressOnlyCase> {};

TEST_P(PressOnlyClickTest, ActsWhereItIsPressed) {
  const PressOnlyCase& c = GetParam();
  std::vector<std::string> lines = NumberedLines(100);
  lines[0].resize(120, 'x');
  Load(lines);
  p.view.topLine = 30;
  p.view.leftColumn = 5;
  p.searchText = "LINE 4";
  sm.keyboard.MouseClickAt(c.button, c.row, c.column).Pause(0.1).Type(c.typed).Pause(0.1);
  sm.keyboard.Press(kKeyDown).Pause(0.1).Press(kKeyEsc);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.topLine, c.topLine);
  EXPECT_EQ(p.view.leftColumn, c.leftColumn);
  EXPECT_EQ(p.view.markFirst, c.markFirst);
  EXPECT_EQ(p.view.markLast, c.markLast);
  EXPECT_EQ(sm.keyboard.Empty(), !c.left);
  EXPECT_EQ(sm.display.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Cells, PressOnlyClickTest,
                         ::testing::Values(
                             // The help screen takes the Down.
                             PressOnlyCase{"Help", 0, 1, 4, "", 30, 5, 0, 0, false},
                             PressOnlyCase{"HelpLastColumn", 0, 1, 12, "", 30, 5, 0, 0, false},
                             PressOnlyCase{"Esc", 0, 1, 14, "", 30, 5, 0, 0, true},
                             PressOnlyCase{"EscLastColumn", 0, 1, 18, "", 30, 5, 0, 0, true},
                             PressOnlyCase{"MarkTop", 0, 1, 20, "", 31, 5, 30, 30, false},
                             PressOnlyCase{"MarkBottom", 0, 1, 34, "", 31, 5, 52, 52, false},
                             // The copy question takes the Esc typed after the click.
                             PressOnlyCase{"Copy", 0, 1, 36, "\x1b", 31, 5, 0, 0, false},
                             PressOnlyCase{"PgUp", 0, 1, 49, "", 11, 5, 0, 0, false},
                             PressOnlyCase{"PgDn", 0, 1, 51, "", 51, 5, 0, 0, false},
                             PressOnlyCase{"FindThenTyping", 0, 1, 58, "line 77\r", 78, 1, 0, 0,
                                           false},
                             PressOnlyCase{"SearchAgain", 0, 1, 69, "", 5, 1, 0, 0, false},
                             PressOnlyCase{"LeftArrow", 0, 1, 71, "", 31, 4, 0, 0, false},
                             PressOnlyCase{"RightArrow", 0, 1, 73, "", 31, 6, 0, 0, false},
                             PressOnlyCase{"UpArrow", 0, 1, 75, "", 30, 5, 0, 0, false},
                             PressOnlyCase{"DownArrow", 0, 1, 77, "", 32, 5, 0, 0, false},
                             PressOnlyCase{"GapBetweenButtons", 0, 1, 13, "", 31, 5, 0, 0, false},
                             PressOnlyCase{"RightOfTheArrows", 0, 1, 80, "", 31, 5, 0, 0, false},
                             PressOnlyCase{"TextCell", 0, 12, 40, "", 31, 5, 0, 0, false},
                             PressOnlyCase{"StatusRow", 0, 25, 6, "", 31, 5, 0, 0, false},
                             PressOnlyCase{"RightButtonOnText", 1, 12, 40, "", 30, 5, 0, 0, true},
                             PressOnlyCase{"RightButtonOnPgDn", 1, 1, 52, "", 30, 5, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A click on [Find] with the text typed right after it: the text is the search, and when the
// field closes the pointer is back on the button where the press put it.
TEST_F(MouseViewerTest, FindClickedThenTypedKeepsThePointerOnTheButton) {
  Load(NumberedLines(100));
  sm.keyboard.MouseClickAt(0, 1, 60).Type("line 9").Press(kKeyEnter).Press(kKeyEsc);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.topLine, 9);
  EXPECT_EQ(p.searchText, "LINE 9");
  int16_t row = 0, column = 0;
  sm.mouse.GetPosition(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 60);
}

}  // namespace
}  // namespace kivo
