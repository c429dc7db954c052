// The delivered copy's layout, built byte by byte: an 83,948-byte MZ file whose image ends at
// 82,384, a 62-byte logo block and a 38-line document. info and extract must read it, and
// make must produce exactly these bytes from the same parts.
#include <gtest/gtest.h>

#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// Builds a complete document file from its parts and checks the tool in both directions: info and
// extract must read the built bytes, and make must arrive at the same bytes from a viewer, a text
// and a logo. WorkedExample joins the image with its slots, the logo block and the document block,
// and the other tests start from its result. The damage cases change or cut that file at offsets
// worked out from the same layout, so a change to any part's size moves them all.
constexpr const char* kRizuvName = "<0>=<<RIZUV   >>";
// The title fills its 30-character field completely: 15 characters of words, 14 spaces and a ">"
// of its own, directly followed by the ">>" that closes the slot. Reading must therefore not end
// the value at the first ">".
constexpr const char* kRizuvTitle = "<1>=<<Quen Rizuv Help              >>>";
constexpr const char* kRizuvDate = "<2>=<<09/29/19 02:29>>";

// 38 lines: the first empty, then 4 and 73 characters, one of 76 (the longest), 32 of 32,
// one of 36, and a last line of 47.
std::vector<std::string> WorkedLines() {
  // The line lengths add up to 0 + 4 + 73 + 76 + 32 * 32 + 36 + 47 = 1260; with CR LF after each
  // of the 38 lines the text takes 1336 bytes.
  std::vector<std::string> lines = {"", "Help", std::string(73, 'h')};
  std::string longest = "The longest line of this document, seventy-six characters";
  longest.resize(76, '.');
  lines.push_back(longest);
  for (int i = 0; i < 32; ++i) lines.push_back("Line " + std::string(27, 'a' + i % 26));
  lines.push_back(std::string(36, '-'));
  lines.push_back("Press Esc to leave, F1 for help, / to search it");
  return lines;
}

std::string LogoBlock() {
  std::string block;
  // The length counts itself: 4 bytes, the two counts, 3 glyphs of 1 + 16 bytes and the 5-byte
  // string give 4 + 2 + 51 + 5 = 62.
  kivo::AppendInt32LE(block, 62);
  block.push_back(5);
  block.push_back(3);
  for (int code : {221, 222, 224}) {
    block.push_back(static_cast<char>(code));
    for (int row = 0; row < 16; ++row) block.push_back(static_cast<char>(code + row));
  }
  block += std::string("\x20\xdd\xde\xe0\x20", 5);
  return block;
}

std::string WorkedExample() {
  const std::string slots = SlotRecord(kRizuvName, kRizuvTitle, kRizuvDate, kDefaultsSlot);
  std::string file = MzViewer(slots, 82384);
  file += LogoBlock();
  const std::vector<std::string> lines = WorkedLines();
  std::string table;
  std::string text;
  kivo::AppendInt32LE(table, -1);
  for (const std::string& line : lines) {
    text += line + "\r\n";
    // An entry is the offset of the LF that ends the line, counted from the start of the text. The
    // empty first line gives 1, and "Help" after it gives 2 + 6 - 1 = 7.
    kivo::AppendInt32LE(table, static_cast<int32_t>(text.size()) - 1);
  }
  // The block's length covers its header and table but not the text: 10 + 4 * 39 = 166.
  kivo::AppendInt32LE(file, 166);
  kivo::AppendInt16LE(file, 38);
  kivo::AppendInt32LE(file, 76);
  return file + table + text;
}

TEST(ConfigqzWorkedExample, FixtureHasTheDeliveredNumbers) {
  const std::string file = WorkedExample();
  ASSERT_EQ(file.size(), 83948u);
  // The logo block ends at 82384 + 62 = 82446, and the table follows the document block's 10-byte
  // header.
  const char* table = file.data() + 82446 + 10;
  EXPECT_EQ(kivo::ReadInt32LE(table), -1);
  EXPECT_EQ(kivo::ReadInt32LE(table + 4), 1);
  EXPECT_EQ(kivo::ReadInt32LE(table + 8), 7);
  EXPECT_EQ(kivo::ReadInt32LE(table + 12), 82);
  // Entry 37 ends the line before the last, at file offset 83898; the last line begins one byte
  // later.
  EXPECT_EQ(kivo::ReadInt32LE(table + 4 * 37), 83898 - 82612);
  EXPECT_EQ(kivo::ReadInt32LE(table + 4 * 38), 1335);
  EXPECT_EQ(file.back(), '\n');
}

TEST(ConfigqzWorkedExample, InfoReadsIt) {
  ScratchDir dir;
  const std::string path = dir.Write("RIZUV.EXE", WorkedExample());
  const Outcome info = RunTool({"info", path});
  ASSERT_EQ(info.status, 0) << info.err;
  // The numbers depend on each other: 160 full pages of 512 bytes and 464 more make the 82384-byte
  // image, and the tail is 62 + 166 + 1336 = 1564 bytes.
  const char* expected[] = {
      ", 83948 bytes\n",
      "image       82384 bytes (MZ header: pageCount 161, lastPageBytes 464)\n",
      "name        \"RIZUV\" at offset 512\n",
      "title       \"Quen Rizuv Help              >\" at offset 529\n",
      "date        \"09/29/19 02:29\" at offset 568\n",
      "defaults    \"/-MONO /PLPT1: . ***\" at offset 591\n",
      "tail        1564 bytes\n",
      "block 1     logo, offset 82384, length 62\n",
      "  glyphs    221 222 224\n",
      "  string    32 221 222 224 32\n",
      "block 2     document, offset 82446, length 166\n",
      "  lineCount 38\n",
      "  longest   76 (longestLine)\n",
      "  text      1336 bytes at offset 82612\n",
  };
  for (const char* line : expected) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\nin\n" << info.out;
  }
  EXPECT_EQ(info.out.find("after"), std::string::npos);
}

TEST(ConfigqzWorkedExample, ExtractGivesTheLines) {
  ScratchDir dir;
  const std::string path = dir.Write("RIZUV.EXE", WorkedExample());
  std::string expected;
  for (const std::string& line : WorkedLines()) expected += line + "\n";
  const Outcome utf8 = RunTool({"extract", path});
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_EQ(utf8.out, expected);
  // The example's text is plain ASCII, so both encodings must give the same output.
  const Outcome raw = RunTool({"extract", path, "--encoding", "cp437"});
  EXPECT_EQ(raw.out, expected);
}

TEST(ConfigqzWorkedExample, MakeBuildsTheSameBytes) {
  ScratchDir dir;
  const std::string viewer =
      dir.Write("viewer.exe", MzViewer(SlotRecord(), 82384) + "stale tail bytes", 0755);
  std::string text;
  for (const std::string& line : WorkedLines()) text += line + "\n";
  dir.Write("help.txt", text);
  dir.Write("logo.add", LogoBlock());
  // No --name is given: the name slot's RIZUV has to come from the output file's name.
  const Outcome made = RunTool({"make", dir.Path("help.txt"), "-o", dir.Path("RIZUV.EXE"),
                                "--viewer", viewer, "--logo", dir.Path("logo.add"), "--title",
                                "Quen Rizuv Help              >", "--date", "09/29/19 02:29"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string bytes = ReadFile(dir.Path("RIZUV.EXE"));
  const std::string expected = WorkedExample();
  ASSERT_EQ(bytes.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two files of 83,948 binary bytes.
  EXPECT_TRUE(bytes == expected);
  EXPECT_TRUE(bytes.substr(82384, 62) == LogoBlock());
}

// Damaged copies of the example: each must be refused by info and extract with the reason.
struct Damage {
  const char* name;
  size_t offset;  // byte to change, or the new size when cut is set
  std::string bytes;
  bool cut;
  const char* message;
};

class WorkedExampleDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(WorkedExampleDamage, IsReportedPlainly) {
  const Damage& d = GetParam();
  std::string file = WorkedExample();
  if (d.cut) {
    file.resize(d.offset);
  } else {
    // As many bytes are replaced as are put in, so the file keeps its size and every other offset
    // stays valid.
    file.replace(d.offset, d.bytes.size(), d.bytes);
  }
  ScratchDir dir;
  const std::string path = dir.Write("BAD.EXE", file);
  const Outcome info = RunTool({"info", path});
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.err.find(d.message), std::string::npos) << info.err;
  const Outcome extracted = RunTool({"extract", path});
  // A missing slot concerns info alone here, so extract is checked only for the other damage. The
  // choice rests on the word "slot" in the expected message.
  if (std::string_view(d.message).find("slot") == std::string_view::npos) {
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.err.find(d.message), std::string::npos) << extracted.err;
    // The damage must be found before any text is written, so no partial output appears.
    EXPECT_TRUE(extracted.out.empty());
  }
}

// Offsets follow the layout. A page count of 255 at offset 4 claims 254 * 512 + 464 = 130512 bytes
// of image, more than the file has. The cut table keeps 20 of its 39 entries. Entry 2 becomes 8
// instead of 7, one past its LF. Values holding NUL bytes are given with their length, as a plain
// literal would end at the first NUL.
const Damage kDamage[] = {
    {"no tail", 82384, "", true, "nothing behind the load image"},
    {"image past the end", 4, std::string("\xff\x00", 2), false, "past the end of the file"},
    {"logo length", 82384, std::string("\x3f\x00\x00\x00", 4), false,
     "block length 63 does not match"},
    {"cut in the table", 82446 + 10 + 4 * 20, "", true, "ends inside its line table"},
    {"entry off its CR", 82446 + 10 + 8, std::string("\x08\x00\x00\x00", 4), false,
     "entry 2 (8) does not point at the CR LF ending line 2"},
    {"line count zero", 82446 + 4, std::string("\x00\x00", 2), false, "lineCount 0 is outside"},
    {"longest line", 82446 + 6, std::string("\x4b", 1), false,
     "longestLine is 75 but the longest line has 76"},
    {"name slot missing", 512, "x", false, "the name slot (\"<0>=<<\") is not found"},
};

INSTANTIATE_TEST_SUITE_P(Configqz, WorkedExampleDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace configqz_test
