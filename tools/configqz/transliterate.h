// The nearest code page 437 text for a character that has no PC glyph: the C library's iconv
// transliteration, then a short table for what it leaves as "?".
#pragma once

#include <optional>
#include <string>

namespace configqz {

// Code page 437 bytes standing for ch ("-" for U+2010, "EUR" for U+20AC, "c" for U+010D,
// possibly empty for a zero-width character); nullopt when nothing stands for it. Meant for
// characters without a glyph: one that has a glyph may come back as something else.
std::optional<std::string> Transliterate(char32_t ch);

}  // namespace configqz
