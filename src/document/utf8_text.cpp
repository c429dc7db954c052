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

size_t DecodeUtf8(std::string_view text, size_t at, char32_t& ch) {
  const auto lead = static_cast<uint8_t>(text[at]);
  size_t extra = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ch = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, ch = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, ch = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, ch = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at <= extra) return 0;
  for (size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (next & 0x3F);
  }
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return extra + 1;
}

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
