// configqz make on everyday UTF-8: characters without a PC glyph are written as their
// nearest text and reported once; --strict refuses them; "-" reads standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// Follows everyday UTF-8 from input to stored bytes. Each table case is made twice, once plainly
// to compare the text cut out of the document and the report, and once with --strict, which must
// succeed exactly when nothing needed replacing. Separate tests cover how a report is shortened,
// titles and names derived from file names, and text from standard input, for which the test's own
// standard input is swapped during the run.
struct Utf8Case {
  const char* name;
  std::string text;
  std::string stored;   // the document's text as code page 437, CR LF after each line
  long replaced;        // characters counted in the report
  std::string example;  // a line of the report, or empty
};

class MakeUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// The stored text of a document made from MzViewer without a logo: what follows the
// 4096-byte image, the 6-byte empty logo block and the document block's header and table.
std::string StoredText(const std::string& document, size_t lines) {
  // The 10 bytes are the block's header; the table has one 4-byte entry more than there are lines.
  // For one line the text starts at 4096 + 6 + 10 + 8 = 4120. A document shorter than that gives
  // an empty string, where substr would throw.
  const size_t start = 4096 + 6 + 10 + 4 * (lines + 1);
  return document.size() < start ? "" : document.substr(start);
}

TEST_P(MakeUtf8, WritesTheNearestTextAndReportsIt) {
  const Utf8Case& c = GetParam();
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("t.txt", c.text);
  const Outcome made = RunTool({"make", text, "-o", dir.Path("out"), "--viewer", viewer});
  ASSERT_EQ(made.status, 0) << made.err;
  // The table cases all hold a single line, which is why the line count passed here is 1. Another
  // line in a case would shift the start of the text by 4 bytes.
  EXPECT_EQ(StoredText(ReadFile(dir.Path("out")), 1), c.stored);
  if (c.replaced == 0) {
    EXPECT_EQ(made.err, "");
  } else {
    const std::string count = std::to_string(c.replaced);
    // The report must begin with this sentence, whose wording depends on the count: "1 character
    // that has" but "2 characters that have".
    EXPECT_EQ(
        made.err.rfind("configqz: make: " + text + ": replaced " + count +
                           (c.replaced == 1 ? " character that has" : " characters that have") +
                           " no glyph in code page 437 (--strict refuses them), for example:\n",
                       0),
        0u)
        << made.err;
    // The newlines on both sides make this match a whole line of the report, wherever it stands
    // among the examples.
    EXPECT_NE(made.err.find("\nconfigqz:   " + text + ":" + c.example + "\n"), std::string::npos)
        << made.err;
  }

  // --strict refuses what was replaced, and writes nothing.
  const Outcome strict =
      RunTool({"make", text, "-o", dir.Path("strict"), "--viewer", viewer, "--strict"});
  EXPECT_EQ(strict.status, c.replaced == 0 ? 0 : 1) << strict.err;
  // A text with nothing to replace is made under --strict too, so the file must exist in just
  // those cases.
  EXPECT_EQ(Exists(dir.Path("strict")), c.replaced == 0);
}

// Columns count characters of the input, neither its bytes nor the replaced text: in "a—b–c…" the
// ellipsis begins at byte 10 and is written from the 7th output character on, yet it is reported
// at 1:6. A character that is dropped, like the zero width space, still counts as replaced. A
// control character read as UTF-8 becomes "?", and a non-breaking space is stored as the byte FF.
const Utf8Case kUtf8Cases[] = {
    {"man page hyphen", "spe\xe2\x80\x90\n", "spe-\r\n", 1,
     "1:4: U+2010 \xe2\x80\x90 written as -"},
    {"typographic quotes", "\xe2\x80\x9cit\xe2\x80\x99s\xe2\x80\x9d \xe2\x80\x98x\xe2\x80\x99\n",
     "\"it's\" 'x'\r\n", 5, "1:4: U+2019 \xe2\x80\x99 written as '"},
    {"dashes and ellipsis",
     "a\xe2\x80\x94"
     "b\xe2\x80\x93"
     "c\xe2\x80\xa6\n",
     "a--b-c...\r\n", 3, "1:6: U+2026 \xe2\x80\xa6 written as ..."},
    {"euro", "5 \xe2\x82\xac\n", "5 EUR\r\n", 1, "1:3: U+20AC \xe2\x82\xac written as EUR"},
    {"copyright", "\xc2\xa9 2026\n", "(C) 2026\r\n", 1, "1:1: U+00A9 \xc2\xa9 written as (C)"},
    {"accented letter outside the PC set",
     "\xc4\x8d"
     "apek\n",
     "capek\r\n", 1, "1:1: U+010D \xc4\x8d written as c"},
    {"no transliteration", "snow \xe2\x98\x83!\n", "snow ?!\r\n", 1,
     "1:6: U+2603 \xe2\x98\x83 written as ? (no transliteration)"},
    {"zero width space",
     "a\xe2\x80\x8b"
     "b\n",
     "ab\r\n", 1, "1:2: U+200B \xe2\x80\x8b written as nothing"},
    {"control character",
     "a\x01"
     "b\n",
     "a?b\r\n", 1, "1:2: U+0001 written as ? (no transliteration)"},
    // These have glyphs: nothing to replace or report.
    {"non-breaking space",
     "a\xc2\xa0"
     "b\n",
     "a\xff"
     "b\r\n",
     0, ""},
    {"PC letters and lines", "\xc3\xa9\xe2\x94\x80\xc2\xa7\n", "\x82\xc4\x15\r\n", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Configqz, MakeUtf8, ::testing::ValuesIn(kUtf8Cases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // Googletest accepts only letters, digits and underscores in these names, so "man page hyphen"
    // becomes man_page_hyphen. The cast is needed because isalnum is undefined for negative char
    // values.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

TEST(ConfigqzMakeUtf8, ReportCountsAllAndShowsAFewDifferentOnesWithTheirPlaces) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  std::string text;
  for (int i = 0; i < 10; ++i) text += "x\xe2\x80\x90y\xe2\x80\x90\n";  // 20 hyphens
  text += "\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\xa6\xe2\x82\xac\xc2\xa9\xe2\x98\x83\n";
  const std::string path = dir.Write("many.txt", text);
  const Outcome made = RunTool({"make", path, "-o", dir.Path("out"), "--viewer", viewer});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err,
            "configqz: make: " + path +
                ": replaced 26 characters that have no glyph in code page 437 (--strict refuses "
                "them), for example:\n"
                "configqz:   " +
                path +
                ":1:2: U+2010 \xe2\x80\x90 written as -\n"
                "configqz:   " +
                path +
                ":11:1: U+201C \xe2\x80\x9c written as \"\n"
                "configqz:   " +
                path +
                ":11:2: U+201D \xe2\x80\x9d written as \"\n"
                "configqz:   " +
                path +
                ":11:3: U+2026 \xe2\x80\xa6 written as ...\n"
                "configqz:   " +
                path + ":11:4: U+20AC \xe2\x82\xac written as EUR\n");
  EXPECT_EQ(RunTool({"extract", dir.Path("out")}).out.substr(50), "\"\"...EUR(C)?\n");
}

// A title and a name that configqz takes from file names get the same treatment as the text.
TEST(ConfigqzMakeUtf8, TitleAndNameFromFileNamesAreConvertedToo) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("draft \xe2\x80\x93 Bob\xe2\x80\x99s.txt", "x\n");
  const std::string output = dir.Path(
      "\xc4\x8d"
      "ap");
  const Outcome made = RunTool({"make", text, "-o", output, "--viewer", viewer});
  ASSERT_EQ(made.status, 0) << made.err;
  // Replacements in a title or name taken from a file name are made without a report, unlike those
  // in values given as options.
  EXPECT_EQ(made.err, "");
  const Outcome info = RunTool({"info", output});
  EXPECT_NE(info.out.find("title       \"draft - Bob's.txt\""), std::string::npos) << info.out;
  // The name is derived from the output file, converted and put in capitals: "čap" gives "CAP".
  EXPECT_NE(info.out.find("name        \"CAP\""), std::string::npos) << info.out;

  const Outcome strict =
      RunTool({"make", text, "-o", dir.Path("strict"), "--viewer", viewer, "--strict"});
  EXPECT_EQ(strict.status, 1);
  // --strict does refuse such a title, and the message says where the title came from, since the
  // user never typed it as an option.
  EXPECT_NE(strict.err.find("title taken from a file name (give --title): U+2013 has no glyph"),
            std::string::npos)
      << strict.err;
}

// Runs configqz with standard input read from a file.
Outcome RunWithInput(const std::string& input, const std::vector<std::string>& words) {
  // The duplicate keeps the original standard input open so that it can be put back after the run;
  // without that, later tests would go on reading this file. Each call opens the input anew, so a
  // second run reads it from the start.
  const int saved = ::dup(STDIN_FILENO);
  const int fd = ::open(input.c_str(), O_RDONLY);
  ::dup2(fd, STDIN_FILENO);
  ::close(fd);
  Outcome run = RunTool(words);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  return run;
}

TEST(ConfigqzMakeUtf8, DashReadsStandardInput) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string input = dir.Write("input", "LS(1)\n\n  list \xe2\x80\x90 sorted\n");
  const Outcome made =
      RunWithInput(input, {"make", "-", "-o", dir.Path("ls-doc"), "--viewer", viewer});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err.rfind("configqz: make: standard input: replaced 1 character", 0), 0u)
      << made.err;
  EXPECT_NE(made.err.find("standard input:3:8: U+2010"), std::string::npos) << made.err;
  EXPECT_EQ(RunTool({"extract", dir.Path("ls-doc")}).out, "LS(1)\n\n  list - sorted\n");
  // Without a file to name them, the title is the output's name and the date is today's.
  const Outcome info = RunTool({"info", dir.Path("ls-doc")});
  EXPECT_NE(info.out.find("title       \"ls-doc\""), std::string::npos) << info.out;
  EXPECT_EQ(info.out.find("date        \"  "), std::string::npos) << info.out;

  const Outcome strict =
      RunWithInput(input, {"make", "-", "-o", dir.Path("strict"), "--viewer", viewer, "--strict"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find("standard input:3:8: U+2010 has no glyph in code page 437"),
            std::string::npos)
      << strict.err;
  EXPECT_FALSE(Exists(dir.Path("strict")));
}

}  // namespace
}  // namespace configqz_test
