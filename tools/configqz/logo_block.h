// The logo block: up to 5 replacement glyphs and the logo string made of character codes.
//
// Layout (little-endian): int32 block length = 6 + 17 x N + L, byte L (string length), byte N
// (glyph count, 0 to 5), N records of 1 code byte + 16 bitmap bytes (top row first, most
// significant bit leftmost), then the L string bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace configqz {

constexpr int kMaxGlyphs = 5;

struct Glyph {
  uint8_t code = 0;
  std::array<uint8_t, 16> rows{};
};

struct Logo {
  std::vector<Glyph> glyphs;
  std::string string;  // character codes
};

std::string BuildLogoBlock(const Logo& logo);

// Reads and checks a logo block at offset of file; refuses with what is wrong.
Logo ReadLogoBlock(std::string_view file, int64_t offset, std::string_view label);

// A logo file: either a logo block on its own (the binary layout above, the whole file) or a
// logo picture (text, see ParseLogoPicture).
Logo ReadLogoFile(std::string_view bytes, std::string_view label);

// The picture format, one statement a line; blank lines and lines starting with ';' are
// skipped, leading and trailing blanks ignored:
//   glyph CODE          then 16 rows of 8 characters, '#' for a lit pixel, '.' for a dark one
//   string CODE ...     the logo string as character codes (at most one such line)
// CODE is 0 to 255. At most 5 glyphs, each code once.
Logo ParseLogoPicture(std::string_view text, std::string_view label);

}  // namespace configqz
