// The PC display character set (code page 437) and Unicode: one 256-entry table, for the host
// terminal and configqz. Codes 0-31 and 127 are glyphs too (the smiley, the arrows, the
// house), as the PC screen shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

char32_t Cp437ToUnicode(uint8_t code);
// The code whose glyph is that character, if any. Control characters map to their glyph
// codes only through their glyphs (U+263A is 1); U+0000 to U+001F have no glyph here.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);
// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace kivo
