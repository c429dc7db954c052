// UTF-8 to code page 437 for the viewer. The glyphs come from platform/cp437.cpp, the
// transliterations from the table that tools/translit makes from configqz's own conversion,
// so that the viewer and configqz write the same bytes for every character.
#include "document/utf8_text.h"

#include <algorithm>
#include <cstdint>

#include "document/transliteration.h"
#include "platform/cp437.h"

namespace kivo {

namespace {

constexpr int kTabStop = 8;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kQuestion = "?";

}  // namespace

std::string_view Cp437TextOf(char32_t ch, char& glyph) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return kQuestion;
  if (const auto code = UnicodeToCp437(ch)) {
    glyph = static_cast<char>(*code);
    return std::string_view(&glyph, 1);
  }
  const uint32_t* const codes = kTransliteratedCodes;
  const uint32_t* const end = codes + kTransliterations;
  const uint32_t* const it = std::lower_bound(codes, end, static_cast<uint32_t>(ch));
  if (it == end || *it != ch) return kQuestion;
  const size_t i = static_cast<size_t>(it - codes);
  const size_t from = i == 0 ? 0 : kTransliterationEnds[i - 1];
  return std::string_view(kTransliterationTexts + from, kTransliterationEnds[i] - from);
}

void AppendUtf8Line(std::string& out, std::string_view line, size_t lineStart) {
  for (size_t at = 0; at < line.size();) {
    const auto c = static_cast<uint8_t>(line[at]);
    if (c >= 0x20 && c < 0x7F) {
      // Most of a text is printable ASCII: taken a run at a time.
      size_t end = at + 1;
      while (end < line.size() && static_cast<uint8_t>(line[end]) >= 0x20 &&
             static_cast<uint8_t>(line[end]) < 0x7F)
        ++end;
      out.append(line.data() + at, end - at);
      at = end;
      continue;
    }
    if (c == '\t') {
      out.append(kTabStop - (out.size() - lineStart) % kTabStop, ' ');
      ++at;
      continue;
    }
    char32_t ch = 0;
    const size_t length = DecodeUtf8(line, at, ch);
    if (length == 0) {
      out += '?';
      ++at;
      continue;
    }
    char glyph = 0;
    out += Cp437TextOf(ch, glyph);
    at += length;
  }
}

bool StartsAsUtf8(std::string_view start, bool whole) {
  if (start.substr(0, 3) == kByteOrderMark) return true;
  long valid = 0, invalid = 0;
  for (size_t at = 0; at < start.size();) {
    if (static_cast<uint8_t>(start[at]) < 0x80) {
      ++at;
      continue;
    }
    if (!whole && start.size() - at < 4) break;  // the rest may be a sequence cut short
    char32_t ch = 0;
    const size_t length = DecodeUtf8(start, at, ch);
    if (length == 0) {
      ++invalid;
      ++at;
    } else {
      ++valid;
      at += length;
    }
  }
  return valid > 0 && invalid * 4 <= valid;
}

}  // namespace kivo
