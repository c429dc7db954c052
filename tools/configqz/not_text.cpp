// The signatures configqz knows. A weak signature ("MZ") can begin a text as well, so it only
// counts when control bytes follow it within the first 64 bytes, as they do in a file header.
#include "configqz/not_text.h"

#include <cstdio>

namespace configqz {

namespace {

struct Signature {
  std::string_view bytes;
  const char* kind;
  const char* hint;
  bool weak;
};

using namespace std::string_view_literals;

constexpr const char* kProgramHint = "a KIVO document gives its text to configqz extract";

constexpr Signature kSignatures[] = {
    {"\x1f\x8b"sv, "a gzip-compressed file", "decompress it first (zcat)", false},
    {"BZh"sv, "a bzip2-compressed file", "decompress it first (bzcat)", true},
    {"\xfd"
     "7zXZ\0"sv,
     "an xz-compressed file", "decompress it first (xzcat)", false},
    {"\x28\xb5\x2f\xfd"sv, "a zstd-compressed file", "decompress it first (zstdcat)", false},
    {"PK\x03\x04"sv, "a zip archive", "take the text out first (unzip -p)", false},
    {"7z\xbc\xaf\x27\x1c"sv, "a 7-Zip archive", "take the text out first (7z e -so)", false},
    {"!<arch>\n"sv, "an ar archive (a .deb or a library)", "take the text out first", false},
    {"\x7f"
     "ELF"sv,
     "an ELF executable", kProgramHint, false},
    {"MZ"sv, "a DOS or Windows executable", kProgramHint, true},
    {"%PDF-"sv, "a PDF document", "take its text out first (pdftotext)", false},
    {"\x89PNG\r\n\x1a\n"sv, "a PNG image", "it holds no text to show", false},
    {"\xff\xd8\xff"sv, "a JPEG image", "it holds no text to show", false},
    {"GIF8"sv, "a GIF image", "it holds no text to show", true},
    {"\xff\xfe"sv, "UTF-16 text (little-endian)", "convert it first (iconv -f UTF-16 -t UTF-8)",
     false},
    {"\xfe\xff"sv, "UTF-16 text (big-endian)", "convert it first (iconv -f UTF-16 -t UTF-8)",
     false},
};

bool HoldsControlBytes(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return true;
  }
  return false;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
    if (!text.empty()) text += ' ';
    text += buffer;
  }
  return text;
}

}  // namespace

std::optional<std::string> NotTextAtStart(std::string_view start) {
  for (const Signature& s : kSignatures) {
    if (start.substr(0, s.bytes.size()) != s.bytes) continue;
    if (s.weak && !HoldsControlBytes(start.substr(0, kSignatureWindow))) continue;
    return std::string(s.kind) + " (it starts with " + Hex(s.bytes) + "); " + s.hint;
  }
  return std::nullopt;
}

bool IsBinaryControl(uint8_t byte) {
  if (byte == 0x7F) return true;
  if (byte >= 0x20) return false;
  switch (byte) {
    case 0x07:  // BEL
    case 0x08:  // BS: overstrike in formatted manual pages
    case '\t':
    case '\n':
    case 0x0B:  // VT
    case 0x0C:  // FF: page breaks
    case '\r':
    case 0x1A:  // Ctrl-Z ends many DOS texts
    case 0x1B:  // Esc: colours in logs
      return false;
    default:
      return true;
  }
}

}  // namespace configqz
