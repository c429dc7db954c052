// The screen fitted to the display's height on the scripted machine: a display shorter than
// 25 rows is a screen of its height, a resize below the tall height in use returns to the
// tallest that fits, and a display too small for any screen says so and waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "support/viewer_fixture.h"
#include "viewer/command_loop.h"
#include "viewer/screen_height.h"
#include "viewer/view_document.h"

namespace kivo {
namespace {

class DisplayHeightTest : public ViewerTest {
 protected:
  void SetUp() override { Load(NumberedLines(100)); }
  ::testing::AssertionResult ShowsLine(int row, int n) const {
    std::string text = "line " + std::to_string(n) + " ";
    if (Row(row).substr(0, text.size()) == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " is \"" << Row(row) << "\"";
  }
  // The screen is rows high: the document on rows 2 to rows - 1 from topLine, the status
  // line on the last row.
  void ExpectScreen(int rows, int topLine) {
    EXPECT_EQ(sm.machine.video.rows, rows);
    EXPECT_EQ(p.view.pageLines, rows - 5);
    EXPECT_EQ(p.view.topLine, topLine);
    for (int row = 2; row < rows; ++row) EXPECT_TRUE(ShowsLine(row, topLine + row - 2));
    EXPECT_EQ(Row(rows).substr(0, 6), "==Test");
    std::string top = std::to_string(topLine);
    EXPECT_EQ(Row(rows).substr(46, 11), " Line " + std::string(5 - top.size(), ' ') + top);
  }
};

struct ShortCase {
  int rows;
  std::vector<int> topLines;  // after each PgDn
};

class ShortDisplayTest : public DisplayHeightTest,
                         public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortDisplayTest, IsAScreenOfItsHeightAndPagesByItsHeightLessFive) {
  const ShortCase& c = GetParam();
  sm.display.availableRows = c.rows;
  sm.keyboard.Press(kKeyEsc);
  EXPECT_EQ(ViewDocument(p, 1), 0);
  ExpectScreen(c.rows, 1);
  for (int top : c.topLines) {
    sm.keyboard.Press(kKeyPgDn).Press(kKeyEsc);
    EXPECT_EQ(CommandLoop(p), 0);
    ExpectScreen(c.rows, top);
  }
  // End leaves pageLines below the end, PgUp steps back by one page.
  sm.keyboard.Press(kKeyEnd).Press(kKeyPgUp).Press(kKeyEsc);
  EXPECT_EQ(CommandLoop(p), 0);
  EXPECT_EQ(p.view.topLine, 100 - 2 * (c.rows - 5));
  // Alt-E has no taller height to offer: the screen stays as high as the display.
  sm.keyboard.Press(kKeyAltE).Press(kKeyEsc);
  EXPECT_EQ(CommandLoop(p), 0);
  EXPECT_EQ(sm.machine.video.rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(Heights, ShortDisplayTest,
                         ::testing::Values(ShortCase{24, {20, 39}}, ShortCase{20, {16, 31}},
                                           ShortCase{12, {8, 15, 22}}, ShortCase{6, {2, 3}}),
                         [](const auto& info) { return std::to_string(info.param.rows) + "Rows"; });

struct ResizeCase {
  const char* name;
  bool vga, ega;
  int newRows;     // the display's height after the resize in the tall mode
  int fittedRows;  // the screen's height then
};

class TallResizeTest : public DisplayHeightTest,
                       public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(TallResizeTest, ReturnsToTheTallestHeightThatFitsAndKeepsTheTopLine) {
  const ResizeCase& c = GetParam();
  sm.display.vga = c.vga;
  sm.display.ega = c.ega;
  sm.keyboard.Press(kKeyAltE).Press(kKeyDown).Resize(c.newRows).Press(kKeyEsc);
  EXPECT_EQ(RunLoop(), 0);
  ExpectScreen(c.fittedRows, 2);
  // A page is the new height less five.
  sm.keyboard.Press(kKeyPgDn).Press(kKeyEsc);
  EXPECT_EQ(CommandLoop(p), 0);
  ExpectScreen(c.fittedRows, 2 + c.fittedRows - 5);
}

INSTANTIATE_TEST_SUITE_P(Adapters, TallResizeTest,
                         ::testing::Values(ResizeCase{"VgaTo25", true, true, 25, 25},
                                           ResizeCase{"VgaTo45GivesEga43", true, true, 45, 43},
                                           ResizeCase{"VgaTo45WithoutEga", true, false, 45, 25},
                                           ResizeCase{"VgaTo30", true, true, 30, 25},
                                           ResizeCase{"VgaTo12", true, true, 12, 12},
                                           ResizeCase{"EgaTo42", false, true, 42, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayHeightTest, ShortScreenGrowsWithTheDisplayUpTo25Rows) {
  sm.display.availableRows = 12;
  sm.keyboard.Press(kKeyPgDn).Resize(20).Press(kKeyEsc);
  EXPECT_EQ(ViewDocument(p, 1), 0);
  ExpectScreen(20, 8);
  sm.keyboard.Resize(50).Press(kKeyEsc);
  EXPECT_EQ(CommandLoop(p), 0);
  ExpectScreen(25, 8);
  // Growing does not make a tall screen: that is Alt-E's.
  EXPECT_EQ(sm.display.rowChanges, (std::vector<int>{12, 20, 25}));
}

TEST_F(DisplayHeightTest, TooSmallADisplaySaysSoUntilItGrows) {
  sm.display.availableRows = 12;
  sm.keyboard.Press(kKeyPgDn).Resize(5).Press(kKeyPgDn).Type("x");
  sm.keyboard.Pause(1);
  sm.keyboard.idleLimit = 50;
  EXPECT_THROW(ViewDocument(p, 1), ScriptExhausted);
  EXPECT_EQ(Row(1), "The terminal is too small: make it 6 rows or more, or press Esc to leave" +
                        std::string(8, ' '));
  EXPECT_EQ(p.view.topLine, 8);  // the keys typed meanwhile are not commands
  EXPECT_EQ(sm.display.beeps, 0);

  sm.keyboard.Resize(7).Press(kKeyEsc);
  sm.keyboard.idleLimit = 2000000;
  EXPECT_EQ(CommandLoop(p), 0);
  ExpectScreen(7, 8);

  // The key read as the display grows again is a command: typed after the resize.
  sm.keyboard.Resize(4).Pause(0.5).Press(kKeyDown).Resize(9).Press(kKeyDown).Press(kKeyEsc);
  EXPECT_EQ(CommandLoop(p), 0);
  ExpectScreen(9, 9);
}

TEST_F(DisplayHeightTest, EscWhileTooSmallLeavesTheViewer) {
  sm.display.availableRows = 3;
  sm.keyboard.Press(kKeyEsc);
  EXPECT_EQ(ViewDocument(p, 1), 0);
  EXPECT_EQ(Row(1).substr(0, 26), "The terminal is too small:");
  EXPECT_TRUE(sm.keyboard.Empty());
}

}  // namespace
}  // namespace kivo
