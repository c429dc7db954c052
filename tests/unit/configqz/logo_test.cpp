// Logo files for make: the picture format, a binary logo block, and what each refuses; and
// the logo block's bytes as the viewer reads them.
#include <gtest/gtest.h>

#include "configqz/failure.h"
#include "configqz/logo_block.h"

namespace configqz {
namespace {

// Tests both forms of a logo: the text picture, which ParseLogoPicture turns into a Logo, and the
// binary block, which BuildLogoBlock writes and ReadLogoBlock reads back. ReadLogoFile takes
// either form. Picture and Rows compose the text for good and bad pictures alike. The table of bad
// logos runs as one parameterized test per entry, each expecting a Refusal whose text contains the
// entry's message.
std::string Picture(int code, const std::string& rows) {
  return "glyph " + std::to_string(code) + "\n" + rows;
}

// The default of 16 rows makes a complete glyph; another count makes one to be refused.
std::string Rows(const char* row, int count = 16) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(row) + "\n";
  return s;
}

TEST(ConfigqzLogo, PictureBecomesTheBlock) {
  std::string text = "; two glyphs and a string\n\n";
  text += Picture(221, Rows("#......#"));
  text += "  glyph 222  \r\n";  // blanks and CR around a statement are ignored
  // Rows end in CR LF and LF by turns, so both line endings must work within one glyph.
  for (int r = 0; r < 16; ++r) text += (r % 2 == 0 ? "########\r\n" : "........\n");
  text += "string 32 221 222 32\n";
  const Logo logo = ParseLogoPicture(text, "logo.txt");
  ASSERT_EQ(logo.glyphs.size(), 2u);
  EXPECT_EQ(logo.glyphs[0].code, 221);
  // Each character is one bit, with # as 1: "#......#" is 10000001, or 0x81.
  EXPECT_EQ(logo.glyphs[0].rows[0], 0x81);
  EXPECT_EQ(logo.glyphs[1].rows[0], 0xFF);
  EXPECT_EQ(logo.glyphs[1].rows[1], 0x00);
  EXPECT_EQ(logo.string, std::string("\x20\xdd\xde\x20"));

  const std::string block = BuildLogoBlock(logo);
  ASSERT_EQ(block.size(), 6u + 2 * 17 + 4);
  // The length, low byte first, is 6 + 2 * 17 + 4 = 44, or 0x2c; then come the string's size 4 and
  // the glyph count 2. The literal needs its explicit size because it contains zero bytes.
  EXPECT_EQ(block.substr(0, 6), std::string("\x2c\x00\x00\x00\x04\x02", 6));
  EXPECT_EQ(static_cast<uint8_t>(block[6]), 221);
  EXPECT_EQ(static_cast<uint8_t>(block[7]), 0x81);
  // The first glyph fills offsets 6 to 22, so the second one's code is at 23, and the string
  // starts at 6 + 34 = 40.
  EXPECT_EQ(static_cast<uint8_t>(block[23]), 222);
  EXPECT_EQ(block.substr(40), std::string("\x20\xdd\xde\x20"));

  // The block read back, and as a logo file of its own.
  const Logo again = ReadLogoBlock(block, 0, "x");
  EXPECT_EQ(again.string, logo.string);
  ASSERT_EQ(again.glyphs.size(), 2u);
  EXPECT_EQ(again.glyphs[1].rows, logo.glyphs[1].rows);
  EXPECT_EQ(ReadLogoFile(block, "logo.add").glyphs.size(), 2u);
}

TEST(ConfigqzLogo, StringWithoutGlyphsAndGlyphWithoutString) {
  EXPECT_EQ(BuildLogoBlock(ParseLogoPicture("string 1 2 3\n", "l")),
            std::string("\x09\x00\x00\x00\x03\x00\x01\x02\x03", 9));
  const Logo glyphOnly = ParseLogoPicture(Picture(65, Rows("....####")), "l");
  EXPECT_EQ(BuildLogoBlock(glyphOnly).size(), 23u);
  EXPECT_TRUE(glyphOnly.string.empty());
  // An empty logo is still a block: the six header bytes, with a length that counts themselves.
  EXPECT_EQ(BuildLogoBlock(Logo{}), std::string("\x06\x00\x00\x00\x00\x00", 6));
}

// The file is a std::string so that binary cases can hold zero bytes; the message need only be
// part of the refusal's text.
struct BadLogo {
  const char* name;
  std::string file;
  const char* message;
};

class ConfigqzBadLogo : public ::testing::TestWithParam<BadLogo> {};

TEST_P(ConfigqzBadLogo, IsRefusedWithItsPlace) {
  const BadLogo& c = GetParam();
  try {
    ReadLogoFile(c.file, "logo");
    // Reached only when the bad file was read without an exception. An exception of another type
    // is not caught below and fails the test as well.
    ADD_FAILURE() << "accepted";
  } catch (const Refusal& refusal) {
    EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
  }
}

// Every glyph is complete and the codes 200 to 205 differ, so the number of glyphs is the one
// thing to refuse.
std::string SixGlyphs() {
  std::string s;
  for (int g = 0; g < 6; ++g) s += Picture(200 + g, Rows("........"));
  return s;
}

const BadLogo kBadLogos[] = {
    {"short row", Picture(1, Rows("#######")), "logo:2: glyph row 1 must be 8 characters"},
    {"wrong pixel", Picture(1, Rows("....x...")), "logo:2: glyph row 1"},
    {"too few rows", Picture(1, Rows("........", 15)), "logo:1: glyph 1 has 15 rows; it needs 16"},
    {"code too big", "glyph 256\n", "\"256\" is not a character code from 0 to 255"},
    {"code not a number", "string 32 abc\n", "logo:1: \"abc\" is not a character code"},
    {"drawn twice", Picture(7, Rows("........")) + Picture(7, Rows("........")),
     "logo:18: glyph 7 is drawn twice"},
    {"six glyphs", SixGlyphs(), "more than 5 glyphs; a logo has at most 5"},
    {"two strings", "string 1\nstring 2\n", "logo:2: a second \"string\" line"},
    {"unknown statement", "picture 1\n", "logo:1: expected \"glyph CODE\""},
    {"binary length mismatch", std::string("\x3f\x00\x00\x00\x05\x03", 6) + std::string(56, 'x'),
     "block length 63 does not match its 3 glyphs and 5-character string (should be 62)"},
    {"binary with six glyphs", std::string("\x6c\x00\x00\x00\x00\x06", 6) + std::string(102, 'x'),
     "6 glyphs; a logo has at most 5"},
    {"binary cut", std::string("\x3e\x00\x00\x00\x05\x03", 6) + std::string(20, 'x'),
     "the file ends inside the 62-byte logo block"},
    {"binary with extra bytes", std::string("\x06\x00\x00\x00\x00\x00zz", 8),
     "the file is 8 bytes but its logo block is 6"},
};

INSTANTIATE_TEST_SUITE_P(Configqz, ConfigqzBadLogo, ::testing::ValuesIn(kBadLogos),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "short row" becomes "short_row". Names must still differ after
                           // this change, since duplicates are rejected.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace configqz
