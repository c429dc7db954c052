// Logo blocks: built from a logo file (binary block or text picture) and read back from a
// tail. A block is accepted only when its length field matches its glyph and string counts.
#include "configqz/logo_block.h"

#include <charconv>

#include "configqz/failure.h"
#include "document/tail.h"

namespace configqz {

namespace {

// Turns logo bytes into a Logo and a Logo back into bytes. ReadLogoFile looks at the first four
// bytes and hands the input to ParseBlock or ParseLogoPicture, while ReadLogoBlock runs the same
// ParseBlock at an offset inside a larger file. BuildLogoBlock writes the layout that ParseBlock
// reads, so the two must change together. Input that breaks a rule goes to Refuse, and the code
// after such a call counts on it not returning.
constexpr int32_t kLargestBlock = 6 + 17 * 255 + 255;

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The words of a statement, split at blanks.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < s.size()) {
    const size_t start = s.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = s.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = s.size();
    words.push_back(s.substr(start, end - start));
    at = end;
  }
  return words;
}

// The block at the start of bytes, whose size in bytes is available.
Logo ParseBlock(std::string_view bytes, std::string_view where) {
  if (bytes.size() < 6) Refuse(std::string(where) + "ends inside the 6-byte logo header");
  const int32_t length = kivo::ReadInt32LE(bytes.data());
  // Both counts are unsigned bytes; as plain char, a string length of 200 could turn negative and
  // spoil the sum below.
  const auto stringLength = static_cast<uint8_t>(bytes[4]);
  const auto glyphCount = static_cast<uint8_t>(bytes[5]);
  if (glyphCount > kMaxGlyphs) {
    Refuse(std::string(where) + std::to_string(glyphCount) + " glyphs; a logo has at most 5");
  }
  // Two glyphs and a 3-character string give 6 + 34 + 3 = 43.
  const int32_t expected = 6 + 17 * glyphCount + stringLength;
  if (length != expected) {
    Refuse(std::string(where) + "block length " + std::to_string(length) + " does not match its " +
           std::to_string(glyphCount) + " glyphs and " + std::to_string(stringLength) +
           "-character string (should be " + std::to_string(expected) + ")");
  }
  // Bytes after the block are accepted here, because ReadLogoBlock passes the whole rest of the
  // file; ReadLogoFile adds its own exact-size test.
  if (bytes.size() < static_cast<size_t>(expected)) {
    Refuse(std::string(where) + "the file ends inside the " + std::to_string(expected) +
           "-byte logo block");
  }
  Logo logo;
  for (int g = 0; g < glyphCount; ++g) {
    const char* record = bytes.data() + 6 + 17 * g;
    Glyph glyph;
    glyph.code = static_cast<uint8_t>(record[0]);
    for (int r = 0; r < 16; ++r)
      glyph.rows[static_cast<size_t>(r)] = static_cast<uint8_t>(record[1 + r]);
    logo.glyphs.push_back(glyph);
  }
  logo.string = std::string(bytes.substr(6 + 17 * static_cast<size_t>(glyphCount), stringLength));
  return logo;
}

int ParseCode(std::string_view word, const std::string& where) {
  int value = -1;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first character that is not a digit, so "65x" fails the end test, "-1"
  // the range test and "99999999999" the error test.
  if (error != std::errc() || end != word.data() + word.size() || value < 0 || value > 255) {
    Refuse(where + "\"" + std::string(word) + "\" is not a character code from 0 to 255");
  }
  return value;
}

}  // namespace

// Each count is stored in a single byte, so the caller must stay within 5 glyphs and 255 codes, as
// the parsers here do. An empty Logo gives the six bytes 6, 0, 0, 0, 0, 0.
std::string BuildLogoBlock(const Logo& logo) {
  std::string block;
  kivo::AppendInt32LE(block,
                      static_cast<int32_t>(6 + 17 * logo.glyphs.size() + logo.string.size()));
  block.push_back(static_cast<char>(logo.string.size()));
  block.push_back(static_cast<char>(logo.glyphs.size()));
  for (const Glyph& glyph : logo.glyphs) {
    block.push_back(static_cast<char>(glyph.code));
    for (uint8_t row : glyph.rows) block.push_back(static_cast<char>(row));
  }
  block += logo.string;
  return block;
}

Logo ReadLogoBlock(std::string_view file, int64_t offset, std::string_view label) {
  const std::string where =
      std::string(label) + ": logo block at offset " + std::to_string(offset) + ": ";
  // An offset equal to the file's size passes this test; ParseBlock then refuses it for the
  // missing header.
  if (offset < 0 || offset > static_cast<int64_t>(file.size())) {
    Refuse(where + "lies beyond the end of the file");
  }
  return ParseBlock(file.substr(static_cast<size_t>(offset)), where);
}

Logo ReadLogoFile(std::string_view bytes, std::string_view label) {
  // A text picture starts with printable characters, which read as a length far above any
  // logo block's; a length in the block range means the binary layout.
  if (bytes.size() >= 4) {
    const int32_t length = kivo::ReadInt32LE(bytes.data());
    // The upper limit allows for 255 glyphs, 6 + 4335 + 255 = 4596, so a block with too many
    // glyphs still reaches ParseBlock and its message instead of being read as a picture. A text
    // that begins "glyp" reads as 0x70796C67, about 1.9 billion.
    if (length >= 6 && length <= kLargestBlock) {
      const std::string where = std::string(label) + ": ";
      Logo logo = ParseBlock(bytes, where);
      if (bytes.size() != static_cast<size_t>(length)) {
        Refuse(where + "the file is " + std::to_string(bytes.size()) +
               " bytes but its logo block is " + std::to_string(length));
      }
      return logo;
    }
  }
  return ParseLogoPicture(bytes, label);
}

Logo ParseLogoPicture(std::string_view text, std::string_view label) {
  Logo logo;
  bool haveString = false;
  int open = -1;  // index of the glyph whose rows are being read
  int rowsRead = 0;
  int lineNumber = 0;
  int glyphLine = 0;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(at, end - at));
    at = end + 1;
    ++lineNumber;
    const std::string where = std::string(label) + ":" + std::to_string(lineNumber) + ": ";
    // Skipping comes before the row test, so blank lines and comments may also stand between the
    // rows of a glyph.
    if (line.empty() || line[0] == ';') continue;
    // While a glyph is open, a line that gets here must be a row; a new "glyph" line before row 16
    // is refused as a bad row.
    if (open >= 0) {
      if (line.size() != 8 || line.find_first_not_of("#.") != std::string_view::npos) {
        Refuse(where + "glyph row " + std::to_string(rowsRead + 1) +
               " must be 8 characters of '#' and '.'");
      }
      uint8_t row = 0;
      // The leftmost pixel ends in the top bit: "#......#" becomes 0x81 and "..####.." becomes
      // 0x3C.
      for (char c : line) row = static_cast<uint8_t>((row << 1) | (c == '#' ? 1 : 0));
      logo.glyphs[static_cast<size_t>(open)].rows[static_cast<size_t>(rowsRead)] = row;
      if (++rowsRead == 16) open = -1;
      continue;
    }
    // Trim leaves a non-blank first character, so there is at least one word, and both words[0]
    // and the size() - 1 below are valid.
    const std::vector<std::string_view> words = Words(line);
    if (words[0] == "glyph") {
      if (words.size() != 2) Refuse(where + "expected \"glyph CODE\"");
      const int code = ParseCode(words[1], where);
      for (const Glyph& g : logo.glyphs) {
        if (g.code == code) Refuse(where + "glyph " + std::to_string(code) + " is drawn twice");
      }
      if (logo.glyphs.size() == static_cast<size_t>(kMaxGlyphs)) {
        Refuse(where + "more than 5 glyphs; a logo has at most 5");
      }
      logo.glyphs.push_back(Glyph{static_cast<uint8_t>(code), {}});
      open = static_cast<int>(logo.glyphs.size()) - 1;
      rowsRead = 0;
      glyphLine = lineNumber;
    } else if (words[0] == "string") {
      // A flag is needed because "string" without codes is a valid empty string, which logo.string
      // alone could not tell from no line at all.
      if (haveString) Refuse(where + "a second \"string\" line; the logo has one string");
      if (words.size() - 1 > 255) Refuse(where + "more than 255 codes; the string holds 255");
      haveString = true;
      for (size_t w = 1; w < words.size(); ++w) {
        logo.string.push_back(static_cast<char>(ParseCode(words[w], where)));
      }
    } else {
      Refuse(where + "expected \"glyph CODE\", \"string CODE ...\" or a ';' comment");
    }
  }
  // The text ended inside a glyph; the message names the line that opened it.
  if (open >= 0) {
    Refuse(std::string(label) + ":" + std::to_string(glyphLine) + ": glyph " +
           std::to_string(logo.glyphs[static_cast<size_t>(open)].code) + " has " +
           std::to_string(rowsRead) + " rows; it needs 16");
  }
  return logo;
}

}  // namespace configqz
