// UTF-8 text as code page 437, the way configqz converts a document's text: a character with
// a PC glyph becomes its code, one without it becomes its transliteration (or "?"), a control
// character and a byte that begins no well-formed sequence become "?", tabs are expanded to
// 8-column stops. Host-only: reached through Program::convertedCopy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace kivo {

// The code page 437 text of character ch: its glyph's code, else its transliteration, else
// "?". A control character (below U+0020, U+007F to U+009F) is "?".
std::string_view Cp437TextOf(char32_t ch, char& glyph);

// Appends line, UTF-8 without its line end, to out as code page 437 text; columns of the tab
// stops count from lineStart, the offset in out where the line begins.
void AppendUtf8Line(std::string& out, std::string_view line, size_t lineStart);

// Whether a text whose first bytes are start reads as UTF-8: a byte order mark, or
// well-formed multi-byte sequences with at most one stray byte for every four of them, as
// configqz weighs a text. whole says that start is the whole text (a sequence cut at its end
// then counts against it). Pure ASCII is not taken as UTF-8: it reads alike both ways.
bool StartsAsUtf8(std::string_view start, bool whole);

}  // namespace kivo
