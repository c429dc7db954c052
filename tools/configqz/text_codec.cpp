// UTF-8 decoding and the code page 437 conversions configqz uses for documents and values.
// Decoding is strict: a byte that is not part of a well-formed sequence is never guessed at.
#include "configqz/text_codec.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "configqz/failure.h"
#include "configqz/transliterate.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace configqz {

// Converts text character by character between UTF-8 and code page 437. ValueToCp437 and
// NearestCp437 first check the whole value with IsValidUtf8, which is why they can use each
// decoded character without testing it. Both ask GlyphCode first and Transliterate for what has no
// glyph; the former refuses or records such a character, the latter falls back to "?".
std::optional<Encoding> ParseEncoding(std::string_view name) {
  if (name == "auto") return Encoding::Auto;
  if (name == "utf-8" || name == "utf8" || name == "UTF-8") return Encoding::Utf8;
  if (name == "cp437" || name == "CP437") return Encoding::Cp437;
  return std::nullopt;
}

std::optional<char32_t> DecodeUtf8(std::string_view text, size_t at, size_t& length) {
  char32_t ch = 0;
  length = kivo::DecodeUtf8(text, at, ch);
  if (length != 0) return ch;
  // The platform decoder signals failure with length 0; a length of 1 lets a caller step over the
  // bad byte instead of standing still.
  length = 1;
  return std::nullopt;
}

bool IsValidUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t length = 0;
    if (!DecodeUtf8(text, at, length)) return false;
    at += length;
  }
  return true;
}

std::optional<uint8_t> GlyphCode(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<uint8_t>(ch);
  struct Entry {
    char32_t ch;
    uint8_t code;
  };
  // The table read backwards; where two codes show one character, the lower one counts.
  static const std::vector<Entry> table = [] {
    std::vector<Entry> entries;
    // Starts at 1, so code 0 is never an answer; printable ASCII is left out because it is handled
    // above.
    for (int code = 1; code < 256; ++code) {
      const char32_t c = kivo::Cp437ToUnicode(static_cast<uint8_t>(code));
      if (c >= 0x20 && (code < 0x20 || code >= 0x7F))
        entries.push_back({c, static_cast<uint8_t>(code)});
    }
    // Entries are added by rising code and a stable sort keeps that order among equals, so
    // lower_bound lands on the lowest code.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.ch < b.ch; });
    return entries;
  }();
  const auto it = std::lower_bound(table.begin(), table.end(), ch,
                                   [](const Entry& e, char32_t c) { return e.ch < c; });
  // lower_bound gives the first entry not below ch, which may be a different character.
  if (it == table.end() || it->ch != ch) return std::nullopt;
  return it->code;
}

std::string CodePointName(char32_t ch) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
  return buffer;
}

std::string ValueToCp437(std::string_view value, std::string_view what, Replacements* replaced) {
  // One malformed byte makes the whole value count as code page 437 bytes; nothing is converted in
  // part.
  if (!IsValidUtf8(value)) return std::string(value);
  std::string out;
  size_t at = 0;
  // The column counts characters from 1, not bytes: a euro sign after "é" is at column 2, though
  // it starts at the third byte.
  for (long column = 1; at < value.size(); ++column) {
    size_t length = 0;
    const char32_t ch = *DecodeUtf8(value, at, length);
    at += length;
    if (const auto code = GlyphCode(ch)) {
      out.push_back(static_cast<char>(*code));
      continue;
    }
    const std::string refusal =
        std::string(what) + ": " + CodePointName(ch) + " has no glyph in code page 437";
    if (replaced == nullptr) Refuse(refusal);
    const auto text = Transliterate(ch);
    // Refused even when not strict, so the text recorded below is always present.
    if (!text) Refuse(refusal + " and nothing stands for it");
    out += *text;
    RecordReplacement(*replaced, ch, text,
                      [&] { return std::string(what) + ":" + std::to_string(column); });
  }
  return out;
}

std::string NearestCp437(std::string_view value) {
  if (!IsValidUtf8(value)) return std::string(value);
  std::string out;
  size_t at = 0;
  while (at < value.size()) {
    size_t length = 0;
    const char32_t ch = *DecodeUtf8(value, at, length);
    if (const auto code = GlyphCode(ch)) {
      out.push_back(static_cast<char>(*code));
    } else {
      // The "?" replaces a missing transliteration; an empty one simply drops the character.
      out += Transliterate(ch).value_or("?");
    }
    at += length;
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // By its glyph, code 9 would come out as a circle and the tab would be lost.
    if (c == '\t') {
      out.push_back('\t');
    } else {
      kivo::AppendUtf8(out, kivo::Cp437ToUnicode(static_cast<uint8_t>(c)));
    }
  }
  return out;
}

}  // namespace configqz
