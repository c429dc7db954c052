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

}  // namespace
}  // namespace kivo
