// Alt-E on the scripted machine: the height chosen for each adapter, the way back to 25 rows,
// and the screen laid out again for the new height.
#include "viewer/screen_height.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "support/viewer_fixture.h"
#include "viewer/command_loop.h"

namespace kivo {
namespace {

const std::string kEsc = "\x1b";

struct AdapterCase {
  const char* name;
  bool vga;
  bool ega;
  int16_t tallPageLines;
  std::vector<int> rowChanges;  // the heights the adapter was asked for, there and back
};

class ScreenHeightTest : public ViewerTest, public ::testing::WithParamInterface<AdapterCase> {
 protected:
  void SetUp() override {
    sm.display.vga = GetParam().vga;
    sm.display.ega = GetParam().ega;
    Load(NumberedLines(200));
  }
  std::string Text(int row, size_t length) const { return Row(row).substr(0, length); }
  // The row shows document line n ("line n" and then blanks).
  ::testing::AssertionResult ShowsLine(int row, int n) const {
    std::string text = "line " + std::to_string(n) + " ";
    if (Row(row).substr(0, text.size()) == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " is \"" << Row(row) << "\"";
  }
};

TEST_P(ScreenHeightTest, SwitchesToTheTallestHeightAndBack) {
  const AdapterCase& c = GetParam();
  const int tallRows = c.tallPageLines + 5;
  sm.keyboard.Press(kKeyAltE).Key(kEsc);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.pageLines, c.tallPageLines);
  EXPECT_EQ(sm.machine.video.rows, tallRows);
  EXPECT_EQ(p.view.topLine, 1);
  // Document rows 2 to pageLines + 4, the status line on the last row.
  EXPECT_TRUE(ShowsLine(2, 1));
  EXPECT_TRUE(ShowsLine(tallRows - 1, c.tallPageLines + 3));
  EXPECT_EQ(Text(tallRows, 2), "==");
  EXPECT_EQ(Attr(tallRows, 1), p.colors.barAttr);
  EXPECT_EQ(Attr(tallRows, 80), p.colors.barAttr);

  sm.keyboard.Press(kKeyAltE).Key(kEsc);
  EXPECT_EQ(CommandLoop(p), 0);
  EXPECT_EQ(p.view.pageLines, 20);
  EXPECT_EQ(sm.machine.video.rows, 25);
  EXPECT_TRUE(ShowsLine(24, 23));
  EXPECT_EQ(Text(25, 2), "==");
  EXPECT_EQ(sm.display.rowChanges, c.rowChanges);
}

TEST_P(ScreenHeightTest, PageDownMovesByTheNewPage) {
  const AdapterCase& c = GetParam();
  sm.keyboard.Press(kKeyAltE).Press(kKeyPgDn).Key(kEsc);
  RunLoop();
  EXPECT_EQ(p.view.topLine, 1 + c.tallPageLines);
  EXPECT_TRUE(ShowsLine(2, 1 + c.tallPageLines));
  EXPECT_EQ(Text(c.tallPageLines + 5, 2), "==");
}

TEST_P(ScreenHeightTest, TopLineIsNotClamped) {
  const AdapterCase& c = GetParam();
  sm.keyboard.Press(kKeyEnd).Press(kKeyAltE).Key(kEsc);
  RunLoop();
  EXPECT_EQ(p.view.topLine, 180);  // End at 25 rows: lineCount - 20
  EXPECT_TRUE(ShowsLine(2, 180));
  // Past the last line the taller screen shows blank rows, not earlier lines.
  if (c.tallPageLines > 20) {
    EXPECT_EQ(Text(c.tallPageLines + 4, 8), std::string(8, ' '));
  }
}

TEST_P(ScreenHeightTest, DirectCallKeepsTheViewSettings) {
  p.view.topLine = 7;
  p.view.leftColumn = 3;
  p.view.markFirst = 2;
  p.view.markLast = 4;
  p.view.rulerOn = 1;
  SwitchScreenHeight(p);
  EXPECT_EQ(p.view.pageLines, GetParam().tallPageLines);
  EXPECT_EQ(p.view.topLine, 7);
  EXPECT_EQ(p.view.leftColumn, 3);
  EXPECT_EQ(p.view.markFirst, 2);
  EXPECT_EQ(p.view.markLast, 4);
  EXPECT_EQ(p.view.rulerOn, 1);
}

INSTANTIATE_TEST_SUITE_P(Adapters, ScreenHeightTest,
                         ::testing::Values(AdapterCase{"Vga", true, true, 45, {50, 25}},
                                           AdapterCase{
                                               "VgaTestAloneDecides", true, false, 45, {50, 25}},
                                           AdapterCase{"EgaOnly", false, true, 38, {43, 25}},
                                           AdapterCase{"Neither", false, false, 20, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A display between the PC heights: Alt-E also offers its own height, in order of height, as
// a PC screen of that many rows; 25, 43 and 50 where they fit as before.
struct DisplayCase {
  const char* name;
  int availableRows;
  bool ega;
  std::vector<int> heights;  // after each Alt-E, the last one back at the start
};

class DisplayHeightCycleTest : public ViewerTest,
                               public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayHeightCycleTest, AltEStepsThroughTheHeightsInOrder) {
  const DisplayCase& c = GetParam();
  sm.display.availableRows = c.availableRows;
  sm.display.ega = c.ega;
  Load(NumberedLines(200));
  for (int rows : c.heights) {
    sm.keyboard.Press(kKeyAltE).Key(kEsc);
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(sm.machine.video.rows, rows);
    EXPECT_EQ(p.view.pageLines, rows - 5);
    EXPECT_EQ(Row(rows).substr(0, 6), "==Test");
    EXPECT_EQ(Row(rows - 1).substr(0, 9),
              ("line " + std::to_string(rows - 2) + "   ").substr(0, 9));
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayHeightCycleTest,
                         ::testing::Values(DisplayCase{"Rows40", 40, true, {40, 25, 40}},
                                           DisplayCase{"Rows26", 26, true, {26, 25}},
                                           DisplayCase{"Rows46", 46, true, {43, 46, 25, 43}},
                                           DisplayCase{"Rows46WithoutEga", 46, false, {46, 25}},
                                           DisplayCase{"Rows49", 49, true, {43, 49, 25}},
                                           DisplayCase{"Rows43AsBefore", 43, true, {43, 25}},
                                           DisplayCase{"Rows50AsBefore", 50, true, {50, 25}},
                                           DisplayCase{"Rows60AsBefore", 60, true, {50, 25}},
                                           DisplayCase{"Rows25AsBefore", 25, true, {25}}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 40 rows: the same first line after the switch, 38 document lines, pages of 35, the
// status line and the prompts on row 40.
class FortyRowDisplayTest : public ViewerTest {};

TEST_F(FortyRowDisplayTest, AltEGivesAScreenOfFortyRowsThatPagesByThirtyFive) {
  sm.display.availableRows = 40;
  Load(NumberedLines(200));
  p.view.topLine = 7;
  sm.keyboard.Press(kKeyAltE).Press(kKeyPgDn).Key(kEsc);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.topLine, 42);
  for (int row = 2; row <= 39; ++row)
    EXPECT_EQ(Row(row).substr(0, 8), ("line " + std::to_string(40 + row) + " ").substr(0, 8));
  EXPECT_EQ(Row(40).substr(0, 6), "==Test");
  EXPECT_EQ(Row(40).substr(46, 11), " Line    42");
  EXPECT_EQ(Attr(40, 80), p.colors.barAttr);
  EXPECT_EQ(sm.display.rowChanges, std::vector<int>{40});
  sm.keyboard.Key("g");
  sm.keyboard.idleLimit = 10;
  EXPECT_THROW(CommandLoop(p), ScriptExhausted);
  EXPECT_EQ(Row(40).substr(0, 17), "Goto which line? ");
}

}  // namespace
}  // namespace kivo
