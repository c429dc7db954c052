// The evidence for --encoding auto. Valid multi-byte UTF-8 hardly ever arises by chance in an
// 8-bit text (a lead byte must be followed by the right number of 80-BF bytes), so counting it
// against the invalid bytes tells a UTF-8 text with a stray byte from a Latin-1 or code page
// 437 text.
#include "configqz/encoding_guess.h"

#include "configqz/text_codec.h"

namespace configqz {

Utf8Count CountUtf8(std::string_view bytes, bool atEnd) {
  Utf8Count count;
  size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<uint8_t>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    if (!atEnd && bytes.size() - at < 4) break;  // the rest may be a sequence cut short
    size_t length = 0;
    if (DecodeUtf8(bytes, at, length)) {
      ++count.valid;
    } else {
      ++count.invalid;
    }
    at += length;
  }
  return count;
}

bool ReadsAsUtf8(const Utf8Count& count) {
  // Code page 437's line drawing makes a valid pair now and then ("\xDA\xBF" is a box's top),
  // among many invalid bytes; a UTF-8 text's stray bytes are few among many sequences.
  return count.valid > 0 && count.invalid * 4 <= count.valid;
}

namespace {

bool IsAsciiLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

HighByteSign HighByteSignOf(uint8_t previous, uint8_t byte, uint8_t next) {
  const bool before = IsAsciiLetter(previous);
  const bool after = IsAsciiLetter(next);
  if (!before && !after) return HighByteSign::None;
  if (byte == 0x92 && before && after) return HighByteSign::Latin1;  // it's, in Windows-1252
  // Latin-1's letters are C0-FF but for the multiplication and division signs.
  if (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7) return HighByteSign::Latin1;
  // Code page 437's accented letters are 80-A5.
  if (byte >= 0x80 && byte <= 0xA5) return HighByteSign::Cp437;
  return HighByteSign::None;
}

}  // namespace configqz
