// The viewer's UTF-8 conversion (document/utf8_text) against configqz's (iconv at run time):
// every code point, in a document's text, becomes the same code page 437 bytes both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configqz/document_text.h"
#include "document/utf8_text.h"
#include "platform/cp437.h"

namespace kivo {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr int kPerLine = 64;
constexpr int kLinesPerText = 256;

// Lines of kPerLine characters from first on, each character between two "|" so that an
// empty transliteration shows; surrogates, CR and LF are left out.
std::vector<std::string> Lines(char32_t& next) {
  std::vector<std::string> lines;
  while (lines.size() < kLinesPerText && next <= kLastCodePoint) {
    std::string line;
    for (int k = 0; k < kPerLine && next <= kLastCodePoint; ++next) {
      if (next == '\r' || next == '\n' || (next >= 0xD800 && next <= 0xDFFF)) continue;
      line += '|';
      AppendUtf8(line, next);
      ++k;
    }
    lines.push_back(line + "|");
  }
  return lines;
}

TEST(ViewerAndConfigqz, ConvertEveryCodePointAlike) {
  configqz::TextOptions options;
  options.encoding = configqz::Encoding::Utf8;
  options.binary = true;  // control characters and NUL are text here
  long compared = 0;
  for (char32_t next = 0; next <= kLastCodePoint;) {
    const std::vector<std::string> lines = Lines(next);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const configqz::ConvertedText converted = configqz::ConvertText(text, options);
    ASSERT_EQ(converted.lines.size(), lines.size()) << "before U+" << std::hex << static_cast<unsigned long>(next);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string viewer;
      AppendUtf8Line(viewer, lines[i], 0);
      ASSERT_EQ(viewer, converted.lines[i]) << "line " << lines[i];
      ++compared;
    }
  }
  EXPECT_GT(compared, 0x10F000 / kPerLine);
}

// A tab goes to the next 8-column stop counted in converted characters, and a stray byte in
// a text read as UTF-8 is "?", as configqz reads a text whose encoding it decides.
TEST(ViewerAndConfigqz, TabsAndStrayBytes) {
  const std::string text =
      "\xC3\xA9\t|\xE2\x80\x94\t|\xFF|\xC3|\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  configqz::TextOptions options;
  const configqz::ConvertedText converted = configqz::ConvertText(text, options);
  ASSERT_EQ(converted.lines.size(), 1u);
  std::string viewer;
  AppendUtf8Line(viewer, text, 0);
  EXPECT_EQ(viewer, converted.lines[0]);
}

}  // namespace
}  // namespace kivo
