// What the terminal shows for a cell: ASCII stand-ins that are never control characters,
// block characters for loaded glyphs, and where virtual rows land on terminals of any size.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/host/host_glyphs.h"
#include "platform/host/host_layout.h"

namespace kivo {
namespace {

TEST(AsciiGlyphs, EveryCodeIsPrintableAscii) {
  for (int code = 0; code < 256; ++code) {
    AsciiGlyph g = AsciiGlyphOf(static_cast<uint8_t>(code));
    EXPECT_GE(g.ch, 0x20) << code;
    EXPECT_LT(g.ch, 0x7f) << code;
  }
}

TEST(AsciiGlyphs, PrintableAsciiShowsItselfAndFramesUseLineDrawing) {
  for (int code = 0x20; code < 0x7f; ++code) {
    AsciiGlyph g = AsciiGlyphOf(static_cast<uint8_t>(code));
    EXPECT_EQ(g.ch, static_cast<char>(code));
    EXPECT_FALSE(g.lineDrawing);
  }
  const std::pair<uint8_t, char> frames[] = {
      {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xDA, 'l'}, {0xC9, 'l'},
      {0xBF, 'k'}, {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD9, 'j'}, {0xBC, 'j'},
      {0xC5, 'n'}, {0xCE, 'n'}, {0xB0, 'a'}, {0xDB, '0'},
  };
  for (auto [code, letter] : frames) {
    AsciiGlyph g = AsciiGlyphOf(code);
    EXPECT_TRUE(g.lineDrawing) << int(code);
    EXPECT_EQ(g.ch, letter) << int(code);
  }
  // Control codes and accented letters get look-alikes, not blanks.
  EXPECT_EQ(AsciiGlyphOf(0x1A).ch, '>');  // right arrow
  EXPECT_EQ(AsciiGlyphOf(0x1B).ch, '<');  // left arrow
  EXPECT_EQ(AsciiGlyphOf(0x82).ch, 'e');  // e acute
  EXPECT_EQ(AsciiGlyphOf(0x9A).ch, 'U');  // U umlaut
}

std::array<uint8_t, 16> Bitmap(int mask, int litPerQuadrant) {
  // Lights the first litPerQuadrant pixels (row by row) of each quadrant in the mask.
  std::array<uint8_t, 16> b{};
  for (int q = 0; q < 4; ++q) {
    if (!(mask & (1 << q))) continue;
    int top = q < 2 ? 0 : 8, left = (q & 1) ? 4 : 0;
    for (int i = 0; i < litPerQuadrant; ++i)
      b[static_cast<size_t>(top + i / 4)] |= static_cast<uint8_t>(0x80 >> (left + i % 4));
  }
  return b;
}

TEST(LoadedGlyphs, QuadrantIsShownFromHalfItsPixels) {
  for (int mask = 0; mask < 16; ++mask) {
    EXPECT_EQ(QuadrantMask(Bitmap(mask, 32).data()), mask) << mask;
    EXPECT_EQ(QuadrantMask(Bitmap(mask, 16).data()), mask) << mask;  // exactly half
    EXPECT_EQ(QuadrantMask(Bitmap(mask, 15).data()), 0) << mask;     // just under half
  }
}

TEST(LoadedGlyphs, CommonShapesPickTheirBlockCharacter) {
  struct Case {
    std::array<uint8_t, 16> bitmap;
    char32_t block;
  };
  const std::array<uint8_t, 16> upper = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::array<uint8_t, 16> left = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                        0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
  std::array<uint8_t, 16> full;
  full.fill(0xFF);
  std::array<uint8_t, 16> thinLine{};
  thinLine[7] = 0xFF;  // one lit row: too little for any quadrant
  const Case cases[] = {
      {upper, 0x2580}, {left, 0x258C}, {full, 0x2588}, {thinLine, 0x0020}, {{}, 0x0020},
  };
  for (const Case& c : cases) EXPECT_EQ(BlockGlyph(QuadrantMask(c.bitmap.data())), c.block);
}

TEST(LoadedGlyphs, EveryMaskHasItsOwnBlockAndAsciiStandIn) {
  std::set<char32_t> blocks;
  for (int mask = 0; mask < 16; ++mask) {
    blocks.insert(BlockGlyph(mask));
    AsciiGlyph g = AsciiBlockGlyph(mask);
    EXPECT_GE(g.ch, 0x20);
    EXPECT_LT(g.ch, 0x7f);
  }
  EXPECT_EQ(blocks.size(), 16u);
  EXPECT_EQ(BlockGlyph(1), 0x2598);  // top left quadrant
  EXPECT_EQ(BlockGlyph(8), 0x2597);  // bottom right quadrant
  EXPECT_EQ(BlockGlyph(6), 0x259E);  // top right and bottom left
}

struct LayoutCase {
  int virtualRows, terminalRows;
  std::vector<int> shownAs;  // terminal row of each virtual row, 0 hidden
};

class ScreenLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ScreenLayout, RowsLandAndMapBack) {
  const LayoutCase& c = GetParam();
  for (int row = 1; row <= c.virtualRows; ++row) {
    int shown = TerminalRowOf(row, c.virtualRows, c.terminalRows);
    EXPECT_EQ(shown, c.shownAs[static_cast<size_t>(row - 1)]) << row;
    if (shown != 0) {
      EXPECT_EQ(VirtualRowOf(shown, c.virtualRows, c.terminalRows), row) << row;
    }
  }
}

std::vector<int> Rows(std::initializer_list<int> rows) {
  return rows;
}

const LayoutCase kLayouts[] = {
    // A terminal as tall or taller: every row at its place.
    {5, 5, Rows({1, 2, 3, 4, 5})},
    {5, 9, Rows({1, 2, 3, 4, 5})},
    // Shorter: row 1 and the top rows stay, the status row goes to the last terminal row.
    {6, 4, Rows({1, 2, 3, 0, 0, 4})},
    {6, 2, Rows({1, 0, 0, 0, 0, 2})},
    // A single row shows the status row only.
    {6, 1, Rows({0, 0, 0, 0, 0, 1})},
};

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenLayout, ::testing::ValuesIn(kLayouts));

TEST(ScreenLayoutRows, RealHeights) {
  // 25 rows on a 24-row terminal: row 24 is the one hidden.
  EXPECT_EQ(TerminalRowOf(23, 25, 24), 23);
  EXPECT_EQ(TerminalRowOf(24, 25, 24), 0);
  EXPECT_EQ(TerminalRowOf(25, 25, 24), 24);
  // 50 rows on a 43-row terminal.
  EXPECT_EQ(TerminalRowOf(50, 50, 43), 43);
  EXPECT_EQ(TerminalRowOf(43, 50, 43), 0);
  // Below a short virtual screen the mouse reaches past it, as the PC driver's limits allow.
  EXPECT_EQ(VirtualRowOf(26, 25, 30), 26);
  EXPECT_EQ(TerminalRowOf(0, 25, 30), 0);
  EXPECT_EQ(TerminalRowOf(26, 25, 30), 0);
}

}  // namespace
}  // namespace kivo
