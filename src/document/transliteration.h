// The transliterations of characters that have no code page 437 glyph, as configqz writes
// them: a table made at build time from configqz's own conversion (tools/translit), sorted by
// character, so that the viewer converts UTF-8 text as configqz does without iconv.
#pragma once

#include <cstdint>

namespace kivo {

extern const int kTransliterations;
extern const uint32_t kTransliteratedCodes[];  // ascending
// Text i is kTransliterationTexts from kTransliterationEnds[i - 1] (0 for the first) to
// kTransliterationEnds[i]; it may be empty (a combining accent is written as nothing).
extern const uint16_t kTransliterationEnds[];
extern const char kTransliterationTexts[];

}  // namespace kivo
