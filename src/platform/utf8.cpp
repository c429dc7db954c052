// UTF-8 decoding (see utf8.h).
#include "platform/utf8.h"

#include <cstdint>

namespace kivo {

// Decodes the one character that starts at byte at, which must lie inside text, and returns its
// length of 1 to 4 bytes, or 0 if malformed or cut short, when ch may already hold a partial
// value.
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
  // least rejects overlong forms: C0 80 decodes to 0, below 0x80.
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return extra + 1;
}

}  // namespace kivo
