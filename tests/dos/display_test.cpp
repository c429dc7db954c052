// KIVO.EXE in DOSBox, what it shows while it works and what it leaves behind: the screen at
// the first file read of the start and at the first write of a copy and of a print (pictures
// KEYFEED /F takes from inside DOS), documents of long lines at 25 and 50 rows, the height and
// character set after Esc, and every vector, the mouse and the height given back when memory
// runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosbox_runner.h"

namespace kivo::dostest {
namespace {

constexpr uint8_t kFoundAttr = 0x3E;

std::string Joined(const std::vector<std::string>& items) {
  std::string line;
  for (const std::string& item : items) line += " " + item;
  return line;
}

// The viewer run once from C:\ with KEYFEED's options and items, the exit code in RC.TXT and
// the screen as it ended in SCREEN.BIN.
Files RunViewer(const std::string& exe, const std::string& feed,
                const std::vector<std::string>& items, const std::string& args = "",
                Files files = {}) {
  std::vector<std::string> batch = {KeyFeedLine(feed, items, files), "DOC " + args};
  for (const std::string& line : ExitCodeLines("RC.TXT")) batch.push_back(line);
  batch.push_back("KEYFEED /D");
  files["DOC.EXE"] = exe;
  files["KEYFEED.EXE"] = DosBuildFile("keyfeed.exe");
  return RunInDosbox(files, batch);
}

// Lines of length characters, CR LF each: "Line i: ", letters, and " Ni." at the end, a
// text no other line holds.
std::string Ending(int i) {
  return " N" + std::to_string(i) + ".";
}
std::string Lines(int count, int length) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string line = "Line " + std::to_string(i) + ": ";
    const size_t letters = static_cast<size_t>(length) - Ending(i).size();
    while (line.size() < letters) line += static_cast<char>('a' + (i + line.size()) % 26);
    text += line + Ending(i) + "\r\n";
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The start-up line is on the screen while the start reads its files, and "Copying N bytes
// to NAME" while a copy or a print writes: the screen is shown before each file step.
TEST(DosShowsItsWork, ScreenAtTheFirstReadOfTheStartAndTheFirstWriteOfACopyAndAPrint) {
  const std::string text = Lines(100, 40);
  const std::string exe = MakeDosDocument(text);
  ASSERT_FALSE(exe.empty());
  struct Case {
    const char* what;
    std::string args;
    std::vector<std::string> items;
    std::string writing;  // row 25 at the first write
  };
  std::vector<std::string> copy = {kAltD, "0066"};
  for (const std::string& key : Typed("copy.txt")) copy.push_back(key);
  copy.insert(copy.end(), {kEnter, kEsc});
  const std::string count = std::to_string(text.size());
  const Case cases[] = {
      {"copy", "", copy, "Copying " + count + " bytes to C:\\COPY.TXT"},
      {"print",
       "/PPRINTED.TXT",
       {kAltP, "0066", kEsc},
       "Copying " + count + " bytes to PRINTED.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files got = RunViewer(exe, "/N /F", c.items, c.args);
    ASSERT_EQ(got.count("TIMEOUT"), 0u);
    const Screen reading = ParseScreen(got["SNAP1.BIN"]);
    ASSERT_EQ(reading.rows, 25);
    EXPECT_EQ(reading.Row(1),
              "KIVO file viewer               Last revised 03/31/93    Reading file...");
    EXPECT_EQ(reading.Row(2), "");
    const Screen writing = ParseScreen(got["SNAP2.BIN"]);
    ASSERT_EQ(writing.rows, 25);
    EXPECT_EQ(writing.Row(25), c.writing);
    EXPECT_EQ(writing.Row(2), SplitLines(text)[0]);
    EXPECT_EQ(Trimmed(got["RC.TXT"]), "0");
  }
}

// A port that ends in ":" names a device: a file's name so written is a bad name, and the file
// is left as it was (the host does the same, tests/e2e).
TEST(DosPrinterPort, AFileNameEndingInAColonIsABadNameAndTheFileStays) {
  const std::string exe = MakeDosDocument(Lines(10, 40));
  ASSERT_FALSE(exe.empty());
  Files got = RunViewer(exe, "/N", {kAltP, "0066"}, "/POUT.TXT:", {{"OUT.TXT", "old text"}});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SCREEN.BIN"]);
  EXPECT_NE(s.Text().find("\nBad file name in module KIVOINCL at address 1000:0410\n"),
            std::string::npos)
      << s.Text();
  EXPECT_EQ(Trimmed(got["RC.TXT"]), "2");
  EXPECT_EQ(got["OUT.TXT"], "old text");
}

// Documents whose lines run far past what the read-ahead window holds view, page, search,
// copy and show 50 rows in the memory DOS has.
struct WideCase {
  const char* name;
  int lines, length;
  int found;  // the line searched for, by the text at its end
  bool tall;  // Alt-E first
};

class DosWideDocument : public testing::TestWithParam<WideCase> {};

TEST_P(DosWideDocument, ViewsPagesSearchesAndCopies) {
  const WideCase& c = GetParam();
  const std::string text = Lines(c.lines, c.length);
  const std::vector<std::string> lines = SplitLines(text);
  const std::string exe = MakeDosDocument(text);
  ASSERT_FALSE(exe.empty());
  std::vector<std::string> items;
  if (c.tall) items.push_back(kAltE);
  items.insert(items.end(), {"S", kPgDn, "S", kSlash});
  const std::string target = Ending(c.found);
  for (const std::string& key : Typed(target)) items.push_back(key);
  items.insert(items.end(), {kEnter, "S", kAltD, "0066"});
  for (const std::string& key : Typed("all.txt")) items.push_back(key);
  items.insert(items.end(), {kEnter, kEsc});
  Files got = RunViewer(exe, "/N", items);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(Trimmed(got["RC.TXT"]), "0") << ParseScreen(got["SCREEN.BIN"]).Text();
  EXPECT_EQ(got["FEED.TXT"],
            std::to_string(items.size()) + " of " + std::to_string(items.size()) + "\r\n");

  const int rows = c.tall ? 50 : 25, page = rows - 5;
  const int paged = c.lines - page >= 1 ? 1 + page : 1;  // PgDn within a page of the end stays
  const auto expectRows = [&](const Screen& s, int top, int left) {
    ASSERT_EQ(s.rows, rows);
    for (int row = 2; row < rows; ++row) {
      const size_t line = static_cast<size_t>(top + row - 3);
      const std::string want =
          line < lines.size() ? lines[line].substr(static_cast<size_t>(left - 1), 80) : "";
      EXPECT_EQ(s.Row(row), want) << "row " << row;
    }
  };
  expectRows(ParseScreen(got["SNAP1.BIN"]), 1, 1);
  expectRows(ParseScreen(got["SNAP2.BIN"]), paged, 1);
  // The match stands at the right edge of its line's row, the top row.
  const Screen found = ParseScreen(got["SNAP3.BIN"]);
  expectRows(found, c.found, c.length - 79);
  EXPECT_EQ(found.Attribute(2, 80), kFoundAttr);
  EXPECT_EQ(found.Attribute(2, 80 - static_cast<int>(target.size())), 0x0F);
  EXPECT_EQ(got["ALL.TXT"], text);
}

INSTANTIATE_TEST_SUITE_P(Documents, DosWideDocument,
                         testing::Values(WideCase{"Lines2000At25", 40, 2000, 30, false},
                                         WideCase{"Lines2000At50", 40, 2000, 30, true},
                                         WideCase{"Lines300At25", 16000, 300, 15990, false},
                                         WideCase{"Lines300At50", 16000, 300, 15990, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// After Esc the screen has the height it had before the run, and a character set that fits
// it: the rows, the character height, the CRTC's maximum scan line and the character
// generator's contents equal those before, whatever height the viewer ended in. KIVO.EXE
// carries a logo, so its glyphs are loaded and given back.
struct HeightCase {
  const char* name;
  const char* machine;
  int startRows;
  bool altE;
  int viewerRows;  // after Alt-E
};

class DosHeightAfterEsc : public testing::TestWithParam<HeightCase> {};

TEST_P(DosHeightAfterEsc, IsTheHeightBeforeTheRunWithItsFont) {
  const HeightCase& c = GetParam();
  std::vector<std::string> items;
  if (c.altE) items.push_back(kAltE);
  items.insert(items.end(), {"S", kEsc});
  const std::vector<std::string> batch = {
      "KEYFEED /N" + Joined(items), "DOSPROBE ROWS " + std::to_string(c.startRows),
      "DOSPROBE FONT > BEFORE.TXT", "KIVO",
      "DOSPROBE FONT > AFTER.TXT",  "KEYFEED /D"};
  Files got = RunInDosbox({{"KIVO.EXE", DosBuildFile("KIVO.EXE")},
                           {"KEYFEED.EXE", DosBuildFile("keyfeed.exe")},
                           {"DOSPROBE.EXE", DosBuildFile("dosprobe.exe")}},
                          batch, c.machine);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"],
            std::to_string(items.size()) + " of " + std::to_string(items.size()) + "\r\n");
  EXPECT_EQ(ParseScreen(got["SNAP1.BIN"]).rows, c.viewerRows);
  const std::string before = got["BEFORE.TXT"];
  EXPECT_EQ(before.substr(0, 8), "rows=" + std::to_string(c.startRows) + " ") << before;
  EXPECT_EQ(got["AFTER.TXT"], before);
}

INSTANTIATE_TEST_SUITE_P(Starts, DosHeightAfterEsc,
                         testing::Values(HeightCase{"VgaFrom25To50", "svga_s3", 25, true, 50},
                                         HeightCase{"VgaFrom50To50", "svga_s3", 50, true, 50},
                                         HeightCase{"VgaFrom50At25", "svga_s3", 50, false, 25},
                                         HeightCase{"VgaFrom43To50", "svga_s3", 43, true, 50},
                                         HeightCase{"EgaFrom25To43", "ega", 25, true, 43},
                                         HeightCase{"EgaFrom43To43", "ega", 43, true, 43}),
                         [](const auto& info) { return std::string(info.param.name); });

// A viewer whose near heap holds only its smallest window runs out of memory at a copy's
// piece: the end is the failure line with exit code 2, after the mouse driver is reset and
// the height of the start (25 rows, from 50) is back; the vectors it took are DOS's again.
TEST(DosOutOfMemory, EndsWithTheFailureLineAndGivesEverythingBack) {
  const std::string exe = MakeDosDocument(Lines(100, 40), "", "kivo-tight.exe");
  ASSERT_FALSE(exe.empty());
  std::vector<std::string> items = {kAltE, "S", kAltD, "0066"};
  for (const std::string& key : Typed("a.txt")) items.push_back(key);
  items.push_back(kEnter);
  std::vector<std::string> batch = {"KEYFEED /M" + Joined(items), "DOSPROBE VECTORS > V0.TXT",
                                    "DOSPROBE FONT > F0.TXT", "DOC"};
  for (const std::string& line : ExitCodeLines("RC.TXT")) batch.push_back(line);
  batch.insert(batch.end(), {"KEYFEED /D", "DOSPROBE VECTORS > V1.TXT", "DOSPROBE FONT > F1.TXT"});
  Files got = RunInDosbox({{"DOC.EXE", exe},
                           {"KEYFEED.EXE", DosBuildFile("keyfeed.exe")},
                           {"DOSPROBE.EXE", DosBuildFile("dosprobe.exe")}},
                          batch);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(ParseScreen(got["SNAP1.BIN"]).rows, 50);
  const Screen end = ParseScreen(got["SCREEN.BIN"]);
  ASSERT_EQ(end.rows, 25);
  EXPECT_EQ(end.Row(1).substr(0, 49), "Out of memory in module KIVOINCL at address 1000:")
      << end.Text();
  EXPECT_EQ(Trimmed(got["RC.TXT"]), "2");
  EXPECT_FALSE(got["V0.TXT"].empty());
  EXPECT_EQ(got["V1.TXT"], got["V0.TXT"]);
  EXPECT_EQ(got["F1.TXT"], got["F0.TXT"]);
  EXPECT_EQ(got["MOUSE.TXT"].substr(0, 2), "2 ") << got["MOUSE.TXT"];  // reset at start and end
}

}  // namespace
}  // namespace kivo::dostest
