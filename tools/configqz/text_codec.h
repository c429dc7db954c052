// Text between UTF-8 and code page 437: decoding with positions, so that every character
// without a PC glyph can be reported where it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "configqz/replacements.h"

namespace configqz {

enum class Encoding { Auto, Utf8, Cp437 };

// "auto", "utf-8" (or "utf8") and "cp437"; nullopt for anything else.
std::optional<Encoding> ParseEncoding(std::string_view name);

// Decodes one UTF-8 sequence at text[at]; sets length to its byte count. nullopt for an
// invalid, overlong or cut sequence, a surrogate or a value above U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t at, size_t& length);
bool IsValidUtf8(std::string_view text);

// The code page 437 code whose glyph is ch, as kivo::UnicodeToCp437 gives it, by a table
// built once (a document asks for every character it holds).
std::optional<uint8_t> GlyphCode(char32_t ch);

// "U+2500" style.
std::string CodePointName(char32_t ch);

// A configuration value from the command line as code page 437 bytes: valid UTF-8 is
// converted, other bytes are taken as they are. A character without a glyph becomes its
// nearest text, counted in replaced at "WHAT:COLUMN"; without replaced (strict), or when
// nothing stands for it, it is refused, naming the value.
std::string ValueToCp437(std::string_view value, std::string_view what,
                         Replacements* replaced = nullptr);

// A value configqz derives itself (a title from a file name) as code page 437 bytes: valid
// UTF-8 is converted, a character without a glyph becoming its transliteration or "?";
// other bytes are taken as they are.
std::string NearestCp437(std::string_view value);

// Code page 437 bytes as UTF-8, each byte by its PC glyph; a tab stays a tab.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace configqz
