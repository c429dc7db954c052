// How a cell's byte looks on a terminal: its code page 437 glyph, an ASCII or line-drawing
// stand-in where the terminal cannot show Unicode, and the block character that stands in for
// a loaded 8x16 glyph. Pure functions (but the locale's reading): no byte ever maps to a
// control character.
#pragma once

#include <cstdint>

namespace kivo {

// An ASCII stand-in. lineDrawing: ch is a letter of the terminal's alternate character set
// (the VT100 line-drawing letters 'q' horizontal, 'x' vertical, 'l' top-left corner, ...).
struct AsciiGlyph {
  char ch = ' ';
  bool lineDrawing = false;
};

AsciiGlyph AsciiGlyphOf(uint8_t code);

// The quadrants of an 8x16 glyph that are at least half lit: bit 0 top left, 1 top right,
// 2 bottom left, 3 bottom right. Each quadrant is 4 columns by 8 rows; bit 7 of a bitmap row
// is its leftmost pixel.
int QuadrantMask(const uint8_t bitmap[16]);
// The Unicode block element that shows those quadrants (space, quadrants, halves, full block).
char32_t BlockGlyph(int mask);
AsciiGlyph AsciiBlockGlyph(int mask);

// ASCII for a line-drawing letter on a terminal without that set.
char PlainLineDrawing(char letter);
// The character set from the environment, as the C library would take it: LC_ALL, else
// LC_CTYPE, else LANG. Read directly, so that no locale needs loading.
bool Utf8Locale();

}  // namespace kivo
