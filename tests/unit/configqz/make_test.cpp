// configqz make end to end on fake viewers: round trips through extract, what info shows,
// the defaults, and every refusal leaving no output behind.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <ctime>

#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// Puts a made-up viewer and a text file into a scratch directory, runs make on them and judges the
// result by exit status, error text, bytes on disk and what extract and info read back. Two tables
// drive parameterised tests: a row holds the text and extra options, which are appended to a
// common command line, so a new case usually needs just a new row. The other tests build their
// inputs by hand because they look at file times, exact sizes, old outputs or stray markers. Each
// test has its own ScratchDir, so none depends on another's output. The last two run on the viewer
// image found under KIVO_BINARY_DIR and fail when it is absent.
struct RoundTrip {
  const char* name;
  std::string text;
  std::vector<std::string> options;
  std::string extracted;  // extract's UTF-8 output
};

// The bool picks the viewer format, true for ELF and false for MZ, so each row of the table runs
// once against each.
class MakeRoundTrip : public ::testing::TestWithParam<std::tuple<bool, RoundTrip>> {};

TEST_P(MakeRoundTrip, ExtractGivesTheTextBack) {
  const bool elf = std::get<0>(GetParam());
  const RoundTrip& c = std::get<1>(GetParam());
  ScratchDir dir;
  const std::string viewer =
      dir.Write("viewer", elf ? ElfViewer(SlotRecord()) : MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("doc.txt", c.text);
  std::vector<std::string> words = {"make", text, "-o", dir.Path("doc"), "--viewer", viewer};
  // Options go last, so a row with an empty list runs make with its defaults, including the
  // automatic choice of encoding.
  words.insert(words.end(), c.options.begin(), c.options.end());
  const Outcome made = RunTool(words);
  // ASSERT rather than EXPECT, since everything below reads the file that make should have
  // written.
  ASSERT_EQ(made.status, 0) << made.err;
  // The output has to be runnable like the viewer it was made from, which was written with the
  // same mode.
  EXPECT_EQ(ModeOf(dir.Path("doc")), 0755u);

  const Outcome extracted = RunTool({"extract", dir.Path("doc")});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out, c.extracted);

  // The same through -o, and as stored bytes.
  ASSERT_EQ(RunTool({"extract", dir.Path("doc"), "-o", dir.Path("back.txt")}).status, 0);
  EXPECT_EQ(ReadFile(dir.Path("back.txt")), c.extracted);
}

// Lines come back ended by one LF whether they ended in LF, CR LF or a lone CR, and an
// unterminated last line gains one: "one\rtwo\r\nthree" gives three lines. Tab stops lie 8 columns
// apart, so "a" is followed by 7 blanks but "12345678", already at a stop, by 8. A box character
// of three UTF-8 bytes takes one column, hence 7 blanks after it as well. The last row gives no
// encoding: a lone 0x82 is not valid UTF-8, so the whole text is read as cp437.
const RoundTrip kRoundTrips[] = {
    {"lf", "one\ntwo\n\nfour\n", {}, "one\ntwo\n\nfour\n"},
    {"crlf", "one\r\ntwo\r\n\r\nfour\r\n", {}, "one\ntwo\n\nfour\n"},
    {"no final line end", "one\ntwo", {}, "one\ntwo\n"},
    {"lone cr ends a line", "one\rtwo\r\nthree", {}, "one\ntwo\nthree\n"},
    {"empty file is one empty line", "", {}, "\n"},
    {"only a line end", "\n", {}, "\n"},
    {"box drawing",
     "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\n\xe2\x94\x82\xc3\xa9\xe2\x94\x82\n"
     "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x9d\n",
     {},
     "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\n\xe2\x94\x82\xc3\xa9\xe2\x94\x82\n"
     "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x9d\n"},
    {"byte order mark dropped", "\xef\xbb\xbfhi\n", {}, "hi\n"},
    {"tabs expand to 8 columns",
     "a\tb\n\tc\n12345678\td\n",
     {},
     "a       b\n        c\n12345678        d\n"},
    {"tabs after a wide character", "\xe2\x94\x80\tx\n", {}, "\xe2\x94\x80       x\n"},
    {"kept tabs", "a\tb\n", {"--keep-tabs"}, "a\tb\n"},
    {"cp437 bytes as they are",
     "\xc4\xc4\xb3\n",
     {"--encoding", "cp437"},
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x82\n"},
    {"auto takes invalid UTF-8 as cp437", "caf\x82\n", {}, "caf\xc3\xa9\n"},
};

// Combine crosses both viewer formats with the 13 rows, which makes 26 tests.
INSTANTIATE_TEST_SUITE_P(Configqz, MakeRoundTrip,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kRoundTrips)),
                         [](const auto& info) {
                           // The prefix keeps the two runs of a row apart, since GoogleTest
                           // demands unique names within a suite.
                           std::string name =
                               std::string(std::get<0>(info.param) ? "Elf_" : "Mz_") +
                               std::get<1>(info.param).name;
                           for (char& ch : name) {
                             // GoogleTest rejects blanks and punctuation in test names, so "no
                             // final line end" becomes no_final_line_end. Two rows that differ
                             // only in such characters would collide. The cast matters because
                             // isalnum is undefined for negative char values.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(ConfigqzMake, InfoShowsWhatWasGiven) {
  ScratchDir dir;
  // The 8 bytes "old tail" lie behind the load image, where an earlier document would be. They
  // must not reach the output, and the size check below subtracts them.
  const std::string viewer = dir.Write("viewer", ElfViewer(SlotRecord()) + "old tail", 0755);
  const std::string text = dir.Write("doc.txt", "first\nsecond line\n");
  std::string picture = "; a small logo\nglyph 221\n";
  // A glyph is 16 rows of eight cells. With "#" as a set cell and the leftmost cell as the top
  // bit, each of these rows becomes the byte 0x80.
  for (int r = 0; r < 16; ++r) picture += "#.......\n";
  picture += "string 32 221 32\n";
  const std::string logo = dir.Write("logo.txt", picture);
  // The name is given with a blank on each side, and info is expected to show it without them.
  const Outcome made = RunTool({"make", text, "-o", dir.Path("out"), "--viewer", viewer, "--title",
                                "My Title", "--date", "12/24/99 18:00", "--name", " KIVO ",
                                "--defaults", "/MONO", "--logo", logo});
  ASSERT_EQ(made.status, 0) << made.err;
  const Outcome info = RunTool({"info", dir.Path("out")});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("(ELF: end of the headers, sections and segments)"), std::string::npos);
  EXPECT_NE(info.out.find("name        \"KIVO\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("title       \"My Title\""), std::string::npos);
  EXPECT_NE(info.out.find("date        \"12/24/99 18:00\""), std::string::npos);
  // Unlike name and title, the defaults are shown with their padding: 5 characters of "/MONO" and
  // 15 blanks fill the 20-character field.
  EXPECT_NE(info.out.find("defaults    \"/MONO               \""), std::string::npos);
  EXPECT_NE(info.out.find("  glyphs    221\n"), std::string::npos);
  EXPECT_NE(info.out.find("  string    32 221 32\n"), std::string::npos);
  EXPECT_NE(info.out.find("  lineCount 2\n"), std::string::npos);
  // "second line" has 11 characters; the line end is not counted.
  EXPECT_NE(info.out.find("  longest   11 (longestLine)"), std::string::npos);

  // The old tail is gone: the image is the viewer's image, then the two blocks.
  const std::string viewerBytes = ReadFile(viewer);
  const std::string out = ReadFile(dir.Path("out"));
  // The image ends where "old tail" began, so its length is the viewer file less those 8 bytes.
  const size_t imageLength = viewerBytes.size() - 8;
  // The block takes 6 bytes before any content, 17 for one glyph (its code and 16 row bytes) and 3
  // for the string codes 32, 221 and 32: 26 in all.
  const size_t logoLength = 6 + 17 + 3;
  // The last two terms are the lines "first" and "second line", each stored with CR LF: 7 + 13 =
  // 20 bytes. With the 22 bytes in front of them the block has 42.
  const size_t documentLength = 10 + 4 * 3 + (5 + 2) + (11 + 2);
  EXPECT_EQ(out.size(), imageLength + logoLength + documentLength);
  // These 20 bytes are the two stored lines. They show that the text ends the file and is kept
  // with CR LF, although the input used LF and extract writes LF.
  EXPECT_EQ(out.substr(out.size() - 20), "first\r\nsecond line\r\n");
  // Offset 6 of the logo block holds the glyph's code, so its first row byte is at offset 7.
  EXPECT_EQ(static_cast<uint8_t>(out[imageLength + 7]), 0x80);  // glyph row 1: "#......."
}

TEST(ConfigqzMake, DefaultsComeFromTheFiles) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("guide.txt", "x\n");
  struct timespec times[2] = {};
  // Entry 0 is the access time, which UTIME_OMIT leaves alone; entry 1 is the modification time,
  // from which the default date is expected to come.
  times[0].tv_nsec = UTIME_OMIT;
  struct tm local = {};
  // tm_year counts from 1900 and tm_mon from 0, so 119 and 8 stand for September 2019, shown by
  // info as 09/29/19.
  local.tm_year = 119;  // 2019
  local.tm_mon = 8;
  local.tm_mday = 29;
  local.tm_hour = 2;
  local.tm_min = 29;
  // A negative value lets mktime work out whether daylight saving time applies. A fixed 0 could
  // shift the time by an hour where it does.
  local.tm_isdst = -1;
  times[1].tv_sec = std::mktime(&local);
  ASSERT_EQ(::utimensat(AT_FDCWD, text.c_str(), times, 0), 0);

  ASSERT_EQ(
      RunTool({"make", text, "-o", dir.Path("longprogram.v2.exe"), "--viewer", viewer}).status, 0);
  const Outcome info = RunTool({"info", dir.Path("longprogram.v2.exe")});
  ASSERT_EQ(info.status, 0) << info.err;
  // The default name is taken from the output path, not from the text file: "longprogram" is cut
  // to the 8 characters of the field and put in capitals.
  EXPECT_NE(info.out.find("name        \"LONGPROG\""), std::string::npos) << info.out;
  // The default title is the text's file name without its directory but with its extension.
  EXPECT_NE(info.out.find("title       \"guide.txt\""), std::string::npos);
  EXPECT_NE(info.out.find("date        \"09/29/19 02:29\""), std::string::npos);
  EXPECT_NE(info.out.find("defaults    \"/-MONO /PLPT1: . ***\""), std::string::npos);
  EXPECT_NE(info.out.find("  glyphs    none\n  string    empty\n"), std::string::npos);
  // A logo block is written even without --logo. It then has just the 6 bytes that the size sum in
  // InfoShowsWhatWasGiven starts from, and it begins right behind the 4096-byte MZ image.
  EXPECT_NE(info.out.find("block 1     logo, offset 4096, length 6\n"), std::string::npos);
}

// Each value here sits exactly on its limit, while the refusal table goes past the same limits. If
// a limit changes, both places have to move together.
TEST(ConfigqzMake, LimitsThemselvesAreAccepted) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  std::string text;
  // Starting at 1 gives 15999 short lines; the long one added below makes 16000.
  for (int i = 1; i < 16000; ++i) text += "l\n";
  text += std::string(32767, 'w') + "\n";
  dir.Write("big.txt", text);
  // The title has 30 characters, the name 8, the date 14 and the defaults 20, so all four fields
  // are full. The date is a plain run of digits, so this also shows that its form is not checked.
  const Outcome made = RunTool({"make", dir.Path("big.txt"), "-o", dir.Path("big"), "--viewer",
                                viewer, "--title", std::string(30, 'T'), "--name", "ABCDEFGH",
                                "--date", "12345678901234", "--defaults", std::string(20, '*')});
  ASSERT_EQ(made.status, 0) << made.err;
  const Outcome info = RunTool({"info", dir.Path("big")});
  EXPECT_NE(info.out.find("  lineCount 16000\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("  longest   32767 "), std::string::npos);
}

struct Refusal {
  const char* name;
  std::string text;
  std::string viewer;  // file contents
  std::vector<std::string> options;
  std::string message;  // part of the error output
};

// The viewer is part of the row here, because many refusals depend on its exact bytes. The rows
// are therefore not crossed with both formats.
class MakeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(MakeRefusal, NamesTheLimitAndWritesNothing) {
  const Refusal& c = GetParam();
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", c.viewer, 0755);
  const std::string text = dir.Write("doc.txt", c.text);
  std::vector<std::string> words = {"make", text, "-o", dir.Path("out"), "--viewer", viewer};
  words.insert(words.end(), c.options.begin(), c.options.end());
  const Outcome made = RunTool(words);
  EXPECT_EQ(made.status, 1);
  EXPECT_NE(made.err.find(c.message), std::string::npos) << made.err;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(made.err.rfind("configqz: ", 0), 0u) << made.err;
  // Comparing the whole listing catches a leftover temporary file under another name as well as a
  // stray "out". The names are expected in sorted order.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "viewer"}));
  // A refused run must not have touched its input either.
  EXPECT_EQ(ReadFile(text), c.text);
}

std::string ManyLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line\n";
  return s;
}

// Each message is just the part of the error that identifies the refusal. The line limit applies
// after tab expansion: 32760 is a multiple of 8, so the tab adds 8 columns and gives 32768, one
// too many, from only 32761 characters. In "slot cut" the name value has 6 characters instead of
// 8, so ">>" comes two places early; offset 512 is where the fake MZ viewer's content begins. Text
// without a glyph needs --strict to be refused, but a title without one is refused even without
// it.
const Refusal kRefusals[] = {
    {"lines", ManyLines(16001), MzViewer(SlotRecord()), {}, "more than 16000 lines"},
    {"long line",
     "short\n" + std::string(32768, 'x') + "\n",
     MzViewer(SlotRecord()),
     {},
     "doc.txt:2: line is 32768 characters long; a line may have at most 32767"},
    {"long line after tabs",
     std::string(32760, 'x') + "\t\n",
     MzViewer(SlotRecord()),
     {},
     "line is 32768 characters long"},
    {"title",
     "x\n",
     MzViewer(SlotRecord()),
     {"--title", std::string(31, 't')},
     "title is 31 characters long; the title field holds at most 30"},
    {"name",
     "x\n",
     MzViewer(SlotRecord()),
     {"--name", "NINECHARS"},
     "name is 9 characters long; the name field holds at most 8"},
    {"date",
     "x\n",
     MzViewer(SlotRecord()),
     {"--date", "12/24/1999 18:00"},
     "date is 16 characters long; the date field holds at most 14"},
    {"defaults",
     "x\n",
     MzViewer(SlotRecord()),
     {"--defaults", std::string(21, '*')},
     "defaults is 21 characters long; the defaults field holds at most 20"},
    {"marker twice",
     "x\n",
     MzViewer(SlotRecord() + "<1>=<<"),
     {},
     "opening marker \"<1>=<<\" of the title slot occurs 2 times in the load image"},
    {"marker twice in an ELF",
     "x\n",
     ElfViewer(SlotRecord() + ">>>>"),
     {},
     "opening marker \">>>>\" of the defaults slot occurs 2 times"},
    {"no markers",
     "x\n",
     MzViewer("just a program"),
     {},
     "opening marker \"<0>=<<\" of the name slot not found in the load image: not a KIVO viewer"},
    {"markers only in the old tail",
     "x\n",
     MzViewer("program") + SlotRecord(),
     {},
     "not found in the load image"},
    {"not an executable",
     "x\n",
     "#!/bin/sh\n" + SlotRecord(),
     {},
     "not an executable: neither an MZ nor an ELF header"},
    {"slot cut",
     "x\n",
     MzViewer("<0>=<<KIVO  >>" + SlotRecord().substr(17)),
     {},
     "the name slot at offset 512 does not end in \">>\""},
    {"value makes a second marker",
     "x\n",
     MzViewer(SlotRecord()),
     {"--title", "a>>>>b"},
     "would put the opening marker \">>>>\" into the load image a second time"},
    {"no glyph",
     "ok\nab\xe2\x98\x83\xf0\x9f\x98\x80\n",
     MzViewer(SlotRecord()),
     {"--strict"},
     "doc.txt:2:3: U+2603 has no glyph in code page 437"},
    {"control character",
     "a\x01\n",
     MzViewer(SlotRecord()),
     {"--encoding", "utf-8", "--strict"},
     "doc.txt:1:2: U+0001 has no glyph"},
    {"bad utf-8",
     "ok\nx\xff\n",
     MzViewer(SlotRecord()),
     {"--encoding", "utf-8"},
     "doc.txt:2:2: not valid UTF-8"},
    {"title without glyph",
     "x\n",
     MzViewer(SlotRecord()),
     {"--title", "\xe2\x98\x83"},
     "title: U+2603 has no glyph in code page 437"},
    {"bad encoding name",
     "x\n",
     MzViewer(SlotRecord()),
     {"--encoding", "latin1"},
     "--encoding must be auto, utf-8 or cp437"},
    {"unknown option", "x\n", MzViewer(SlotRecord()), {"--colour"}, "unknown option --colour"},
    {"dos with a native viewer",
     "x\n",
     ElfViewer(SlotRecord()),
     {"--dos"},
     "--dos needs a DOS viewer (an MZ executable);"},
    {"missing logo",
     "x\n",
     MzViewer(SlotRecord()),
     {"--logo", "/nonexistent/logo"},
     "/nonexistent/logo: No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(Configqz, MakeRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Counterpart of the "dos with a native viewer" row: the same option has to succeed once the
// viewer is an MZ executable.
TEST(ConfigqzMake, DosTakesAnMzViewer) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("doc.txt", "one\n");
  const Outcome made =
      RunTool({"make", text, "-o", dir.Path("README.EXE"), "--dos", "--viewer", viewer});
  ASSERT_EQ(made.status, 0) << made.err;
  const Outcome extracted = RunTool({"extract", dir.Path("README.EXE")});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out, "one\n");
}

TEST(ConfigqzMake, StrictReportsEveryGlyphlessCharacter) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  // The first line has its odd characters at columns 1 and 6. On the second the tab counts as one
  // column although it expands to 8, so the last character is reported at column 3 and not 10. All
  // three must appear in one run, so make may not stop at the first.
  const std::string text = dir.Write("t.txt", "\xe2\x98\x83 ok \xe2\x98\x83\n\tx\xe2\x82\xac\n");
  const Outcome made =
      RunTool({"make", text, "-o", dir.Path("out"), "--viewer", viewer, "--strict"});
  EXPECT_EQ(made.status, 1);
  EXPECT_NE(made.err.find("t.txt:1:1: U+2603"), std::string::npos) << made.err;
  EXPECT_NE(made.err.find("t.txt:1:6: U+2603"), std::string::npos);
  EXPECT_NE(made.err.find("t.txt:2:3: U+20AC"), std::string::npos);  // columns count characters
  EXPECT_FALSE(Exists(dir.Path("out")));
}

TEST(ConfigqzMake, OutputNeverReplacesAnInput) {
  ScratchDir dir;
  const std::string viewerBytes = MzViewer(SlotRecord());
  const std::string viewer = dir.Write("viewer", viewerBytes, 0755);
  const std::string text = dir.Write("doc.txt", "x\n");
  Outcome made = RunTool({"make", text, "-o", text, "--viewer", viewer});
  EXPECT_EQ(made.status, 1);
  EXPECT_NE(made.err.find("is the text file"), std::string::npos) << made.err;
  // The viewer is an input too, so naming it as the output must be refused just like the text.
  made = RunTool({"make", text, "-o", viewer, "--viewer", viewer});
  EXPECT_EQ(made.status, 1);
  // Both inputs are compared after both runs, so damage done by either one shows up.
  EXPECT_EQ(ReadFile(text), "x\n");
  EXPECT_EQ(ReadFile(viewer), viewerBytes);
}

TEST(ConfigqzMake, ReplacesAnOldOutputWhole) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("doc.txt", "new\n");
  // The old file is far longer than the new output and has a narrower mode. Bytes left over from
  // it, or a kept 0600, would therefore be noticed.
  dir.Write("out", std::string(100000, 'o'), 0600);
  ASSERT_EQ(RunTool({"make", text, "-o", dir.Path("out"), "--viewer", viewer}).status, 0);
  EXPECT_EQ(ModeOf(dir.Path("out")), 0755u);
  EXPECT_EQ(RunTool({"extract", dir.Path("out")}).out, "new\n");
  // The listing shows that no temporary file stays behind after a successful write.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "out", "viewer"}));
}

// A sanitizer build's type names ("...basic_string<char>>>>'") hold ">>>>" many times.
TEST(ConfigqzMake, StrayMarkersNeedConsentAndOneWholeSlot) {
  ScratchDir dir;
  // Each copy holds ">>>>" once. With one in front of the slots and one behind them, the real
  // defaults marker is the second of three, which is the count the message must give.
  const std::string stray = "'std::map<char, std::pair<int, std::basic_string<char>>>>'";
  const std::string viewer = dir.Write("viewer", MzViewer(stray + SlotRecord() + stray), 0755);
  const std::string text = dir.Write("doc.txt", "x\n");
  const std::vector<std::string> make = {"make",     text,   "-o",         dir.Path("out"),
                                         "--viewer", viewer, "--defaults", "/MONO"};
  Outcome run = RunTool(make);
  // Without the option even a resolvable case is refused, and the message has to name the option
  // that would allow it.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.err.find("\">>>>\" of the defaults slot occurs 3 times in the load image; it "
                   "must occur exactly once (one begins a whole slot: --allow-stray-markers)"),
      std::string::npos)
      << run.err;
  EXPECT_FALSE(Exists(dir.Path("out")));

  std::vector<std::string> lenient = make;
  lenient.push_back("--allow-stray-markers");
  run = RunTool(lenient);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string out = ReadFile(dir.Path("out"));
  EXPECT_NE(out.find(">>>>/MONO               <<<<"), std::string::npos);
  // The viewer's content starts at offset 512, so the first stray text must still be there byte
  // for byte.
  EXPECT_EQ(out.substr(512, stray.size()), stray);  // the stray markers are left alone
  run = RunTool({"info", dir.Path("out")});
  // info takes no consent option here: it still prints the slot it found, but reports the repeated
  // marker and returns 1.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("defaults    \"/MONO               \" at offset "), std::string::npos);
  EXPECT_NE(run.err.find("opening marker occurs 3 times"), std::string::npos) << run.err;
  // Consent given to make is not remembered in the file, so set has to be given the option again.
  EXPECT_EQ(RunTool({"set", dir.Path("out"), "--name", "X"}).status, 1);
  EXPECT_EQ(RunTool({"set", dir.Path("out"), "--name", "X", "--allow-stray-markers"}).status, 0);

  // Two whole slots leave no way to tell which one the viewer reads.
  const std::string twice = dir.Write("twice", MzViewer(SlotRecord() + SlotRecord()), 0755);
  // Element 5 is the path behind --viewer; reordering the list in make above would break this.
  // Consent covers stray markers only, so a second complete slot is refused even with the option.
  lenient[5] = twice;
  run = RunTool(lenient);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("\"<0>=<<\" of the name slot occurs 2 times"), std::string::npos);
}

TEST(ConfigqzMake, WorksOnTheRealViewerImage) {
  // The macro has to expand to a string literal, since it is joined to the file name at compile
  // time.
  const std::string image = KIVO_BINARY_DIR "/kivo-image";
  ASSERT_TRUE(Exists(image)) << "no viewer image built at " << image;
  ScratchDir dir;
  const std::string text = dir.Write("doc.txt", "Real viewer\n\xe2\x94\x80\xe2\x94\x80\n");
  std::vector<std::string> words = {
      "make",   text,   "-o",      dir.Path("kivo"),    "--viewer", image,
      "--name", "KIVO", "--title", "KIVO User's Guide", "--date",   "01/02/26 03:04"};
  Outcome made = RunTool(words);
  // Sanitizer builds carry type names holding ">>>>"; such an image needs the consent option.
  const bool stray =
      made.status != 0 && made.err.find("--allow-stray-markers") != std::string::npos;
  if (stray) {
    words.push_back("--allow-stray-markers");
    made = RunTool(words);
  }
  ASSERT_EQ(made.status, 0) << made.err;
  const Outcome info = RunTool({"info", dir.Path("kivo")});
  // An image with stray markers makes info return 1 although its report is complete, so the
  // expected status depends on which way make succeeded.
  EXPECT_EQ(info.status, stray ? 1 : 0) << info.err;
  EXPECT_NE(info.out.find("title       \"KIVO User's Guide\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("date        \"01/02/26 03:04\""), std::string::npos);
  EXPECT_EQ(RunTool({"extract", dir.Path("kivo")}).out, "Real viewer\n\xe2\x94\x80\xe2\x94\x80\n");
}

}  // namespace
}  // namespace configqz_test

namespace configqz_test {
namespace {

// strip keeps only what the ELF headers name, which is the load image: the document is gone.
TEST(ConfigqzMake, InfoSaysAStrippedDocumentLostItsText) {
  const std::string image = KIVO_BINARY_DIR "/kivo-image";
  ASSERT_TRUE(Exists(image)) << "no viewer image built at " << image;
  // binutils is one of the build's own packages.
  ASSERT_EQ(std::system("command -v strip >/dev/null"), 0) << "no strip installed";
  ScratchDir dir;
  const std::string text = dir.Write("notes.txt", "my notes\n");
  // The option is given unconditionally, so make must also accept it for an image that has no
  // stray markers.
  Outcome run =
      RunTool({"make", text, "-o", dir.Path("notes"), "--viewer", image, "--allow-stray-markers"});
  ASSERT_EQ(run.status, 0) << run.err;
  // strip without an output name rewrites its argument, so the checks below read the file that has
  // lost its document.
  ASSERT_EQ(std::system(("strip " + dir.Path("notes")).c_str()), 0);
  // Both readers must give the same explanation, beginning with the path and ending with the
  // advice to run make again.
  for (const char* command : {"info", "extract"}) {
    run = RunTool({command, dir.Path("notes")});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_NE(
        run.err.find(dir.Path("notes") + ": no document attached: nothing behind the load image ("),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("so strip, or any tool that rewrites the executable, cuts it off; "
                           "make the document again with configqz make\n"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace configqz_test
