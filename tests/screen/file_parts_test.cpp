// The host's way with named files, on the scripted machine: UTF-8 text shown through its
// code page 437 copy and copied back as its own bytes, a file of more than 16,000 lines as
// consecutive parts of the list, and a failing search that reads no further than its part.
#include "startup/file_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/converted_copy.h"
#include "platform/key_codes.h"
#include "startup/startup.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

// The file viewer as C:\KIVO.EXE with the host's converted copies and parts.
class HostFilesTest : public ViewerTest {
 public:
  void TestBody() override {}  // also made as a second run inside a test
  using ViewerTest::p;
  using ViewerTest::sm;

  void Install(const std::string& path, const std::string& bytes, const std::string& tail) {
    sm.dos.AddFile(kTestProgramPath, BuildFileViewer());
    sm.dos.SetProgramPath(kTestProgramPath);
    sm.dos.AddFile(path, bytes);
    sm.dos.SetCommandTail(tail);
    p.slots.name = "<0>=<<KIVO    >>";
    p.slots.title = kTestTitleSlot;
    p.slots.date = kTestDateSlot;
    p.slots.defaults = ">>>>/-MONO /PLPT1: ***<<<<";
    p.convertedCopy = ExpandTabsInCopy;
    p.openListedFile = OpenListedFile;
  }
  int Run() {
    try {
      return RunProgram(p);
    } catch (const ScriptedEnd& end) {
      return end.exitCode;
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "still running: " << Row(25);
      return -1;
    }
  }
};

// é, an em dash, curly quotes, a private-use character and a tab.
const std::string kUtf8 =
    "caf\xC3\xA9 \xE2\x80\x94 ok\n"
    "\xE2\x80\x9Cquotes\xE2\x80\x9D\n"
    "\xEE\x80\x80\tprivate\n";

// On the screen and on the printer the code page 437 text (é is 82h, the quotes and the dash
// as configqz writes them, "?" for what nothing stands for); a copy of lines writes the
// file's own UTF-8 bytes.
TEST_F(HostFilesTest, Utf8IsShownAsCp437AndCopiedAsItsOwnBytes) {
  Install("C:\\U.TXT", kUtf8, "U.TXT /PPRINTED.TXT");
  sm.keyboard.Press(kKeyAltC).Key("f").Type("copy.txt\r");
  sm.keyboard.Press(kKeyAltP).Key("f").Key("\x1b");
  ASSERT_EQ(Run(), 0) << sm.display.consoleOutput;
  EXPECT_EQ(Row(2).substr(0, 11), "caf\x82 -- ok ");
  EXPECT_EQ(Row(3).substr(0, 9), "\"quotes\" ");
  EXPECT_EQ(Row(4).substr(0, 16), "?       private ");
  EXPECT_EQ(sm.dos.FileBytes("C:\\COPY.TXT"), kUtf8);
  EXPECT_EQ(sm.dos.FileBytes("C:\\PRINTED.TXT"),
            "caf\x82 -- ok\r\n\"quotes\"\r\n?       private\r\n\x0c");
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

// Code page 437 bytes that are no UTF-8 stay what they are: a box and an accented letter.
TEST_F(HostFilesTest, Cp437TextIsShownAsItIs) {
  Install("C:\\BOX.TXT", "\xDA\xC4\xBF caf\x82\r\n", "BOX.TXT");
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Row(2).substr(0, 9), "\xDA\xC4\xBF caf\x82 ");
}

std::string NumberedLines(int count, const char* end) {
  std::string text;
  char line[32];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "line %05d%s", i, end);
    text += line;
  }
  return text;
}

struct PartCase {
  const char* name;
  const char* end;  // every line's end
  std::vector<int16_t> keys;
  const char* title;
  int16_t lineCount;
  const char* row2;
};

class BigFiles : public HostFilesTest, public ::testing::WithParamInterface<PartCase> {};

// 40,000 lines are three parts of the list; Ctrl-PgDn and Ctrl-PgUp move through them, each
// with lines from 1, and no further than the last.
TEST_P(BigFiles, AreConsecutivePartsOfTheList) {
  const PartCase& c = GetParam();
  Install("C:\\BIG.LOG", NumberedLines(40000, c.end), "BIG.LOG");
  for (int16_t key : c.keys) sm.keyboard.Press(key);
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0) << sm.display.consoleOutput;
  EXPECT_EQ(p.documentTitle, c.title);
  EXPECT_EQ(p.view.lineCount, c.lineCount);
  EXPECT_EQ(Row(2).substr(0, 11), std::string(c.row2) + " ");
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

const PartCase kPartCases[] = {
    {"First", "\n", {}, "BIG.LOG 1/3", 16000, "line 00001"},
    {"Second", "\r\n", {kKeyCtrlPgDn}, "BIG.LOG 2/3", 16000, "line 16001"},
    {"Last", "\r", {kKeyCtrlPgDn, kKeyCtrlPgDn, kKeyCtrlPgDn}, "BIG.LOG 3/3", 8000, "line 32001"},
    {"AndBack", "\n", {kKeyCtrlPgDn, kKeyCtrlPgDn, kKeyCtrlPgUp}, "BIG.LOG 2/3", 16000,
     "line 16001"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BigFiles, ::testing::ValuesIn(kPartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 file of two parts: each part converted (read in pieces, its CR LF ends cut by
// them here and there), and a copy of a part writes that part's own bytes.
TEST_F(HostFilesTest, AUtf8FileInPartsIsConvertedAndCopiedPartByPart) {
  std::string text, second;
  for (int i = 1; i <= 20000; ++i) {
    const std::string line = "\xC3\xA9 " + std::to_string(i) + "\r\n";
    text += line;
    if (i > 16000) second += line;
  }
  Install("C:\\U.LOG", text, "U.LOG");
  sm.keyboard.Press(kKeyCtrlPgDn).Press(kKeyAltC).Key("f").Type("copy.txt\r").Key("\x1b");
  ASSERT_EQ(Run(), 0) << sm.display.consoleOutput;
  EXPECT_EQ(p.documentTitle, "U.LOG 2/2");
  EXPECT_EQ(p.view.lineCount, 4000);
  EXPECT_EQ(Row(2).substr(0, 8), "\x82 16001 ");
  EXPECT_EQ(sm.dos.FileBytes("C:\\COPY.TXT"), second);
}

// Lines of 64 bytes: a part is 1,024,000 bytes, four reads of 256 KiB.
std::string WideLines(int count) {
  std::string text;
  char line[80];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "line %05d %052d\n", i, 0);
    text += line;
  }
  return text;
}

// What the program had read and showed each time it waited for a key, before that wait's
// idle work.
struct Waits {
  HostFilesTest* test = nullptr;
  PartScanning* parts = nullptr;
  std::vector<int64_t> bytesRead;
  std::vector<std::string> titles;
  std::vector<std::string> statusRows;
};

bool NoteTheWaitThenScan(void* context) {
  Waits& w = *static_cast<Waits*>(context);
  w.bytesRead.push_back(w.test->sm.dos.bytesRead);
  w.titles.push_back(w.test->p.documentTitle);
  w.statusRows.push_back(RowText(w.test->sm.machine.video, 25));
  return ScanPartsWhileIdle(w.parts);
}

// Runs the viewer on lines lines of 64 bytes as the host does, with a wait (idle work run
// through), a Down, another wait and Esc.
Waits RunWithIdleWork(int lines) {
  HostFilesTest t;
  t.Install("C:\\BIG.LOG", WideLines(lines), "BIG.LOG");
  PartScanning parts(t.p);
  Waits waits;
  waits.test = &t;
  waits.parts = &parts;
  t.sm.keyboard.SetIdleWork(NoteTheWaitThenScan, &waits);
  t.sm.keyboard.Idle().Press(kKeyDown).Idle().Key("\x1b");
  EXPECT_EQ(t.Run(), 0) << t.sm.display.consoleOutput;
  EXPECT_EQ(t.sm.dos.openFiles(), 0);
  return waits;
}

// As the host runs it: the first screen of a big file is drawn once its first part is read
// (and the start of the second), whatever the file's length, its title "1/2+"; the rest is
// scanned while the program waits, and the next drawing shows the count.
TEST(HostIdleScan, TheFirstScreenWaitsForTheFirstPartOnly) {
  const Waits three = RunWithIdleWork(40000);
  const Waits five = RunWithIdleWork(80000);
  ASSERT_FALSE(three.bytesRead.empty());
  ASSERT_FALSE(five.bytesRead.empty());
  EXPECT_EQ(three.bytesRead.front(), five.bytesRead.front());
  EXPECT_LT(five.bytesRead.front(), 80000 * 64);
  EXPECT_EQ(three.titles.front(), "BIG.LOG 1/2+");
  EXPECT_NE(three.statusRows.front().find("BIG.LOG 1/2+"), std::string::npos)
      << three.statusRows.front();
  // The longer file took two slices, the parts found so far counted after the first.
  ASSERT_EQ(five.titles.size(), 3u);
  EXPECT_EQ(five.titles[1], "BIG.LOG 1/4+");
  EXPECT_EQ(five.titles.back(), "BIG.LOG 1/5");
  EXPECT_NE(three.statusRows.back().find("BIG.LOG 1/3 "), std::string::npos)
      << three.statusRows.back();
  EXPECT_NE(five.statusRows.back().find("BIG.LOG 1/5 "), std::string::npos)
      << five.statusRows.back();
}

struct EarlyCase {
  const char* name;
  const char* tail;
  std::vector<int16_t> keys;  // 0: a wait in which the idle work runs through
  const char* title;
  const char* row2;
};

class EarlySteps : public HostFilesTest, public ::testing::WithParamInterface<EarlyCase> {};

// Ctrl-PgDn before the scan has ended finds the parts it needs first: part 3 of three, and
// the file after the big one; a file before it, entered once the scan has ended, counts them
// all.
TEST_P(EarlySteps, FindThePartsTheyNeedFirst) {
  const EarlyCase& c = GetParam();
  Install("C:\\BIG.LOG", WideLines(40000), c.tail);
  sm.dos.AddFile("C:\\A.LOG", "first file\n");
  sm.dos.AddFile("C:\\Z.LOG", "last file\n");
  PartScanning parts(p);
  sm.keyboard.SetIdleWork(ScanPartsWhileIdle, &parts);
  for (int16_t key : c.keys) {
    if (key == 0)
      sm.keyboard.Idle();
    else
      sm.keyboard.Press(key);
  }
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0) << sm.display.consoleOutput;
  EXPECT_EQ(p.documentTitle, c.title);
  EXPECT_EQ(Row(2).substr(0, std::string(c.row2).size()), c.row2);
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

constexpr int16_t kDn = kKeyCtrlPgDn;
constexpr int16_t kUp = kKeyCtrlPgUp;

const EarlyCase kEarlyCases[] = {
    {"SecondPart", "BIG.LOG", {kDn}, "BIG.LOG 2/3+", "line 16001 "},
    {"LastPart", "BIG.LOG", {kDn, kDn}, "BIG.LOG 3/3", "line 32001 "},
    {"NoFurther", "BIG.LOG", {kDn, kDn, kDn}, "BIG.LOG 3/3", "line 32001 "},
    {"FileAfter", "*.LOG", {kDn, kDn, kDn, kDn}, "Z.LOG 5/5", "last file "},
    {"FileBefore", "*.LOG", {kDn, 0, kUp}, "A.LOG 1/5", "first file "},
    {"FileBeforeEarly", "*.LOG", {kDn, kUp}, "A.LOG 1/4+", "first file "},
};

INSTANTIATE_TEST_SUITE_P(Cases, EarlySteps, ::testing::ValuesIn(kEarlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's --last: the first file opens at its last part, and Ctrl-PgUp goes back.
TEST_F(HostFilesTest, TheLastPartFirstWhenAsked) {
  Install("C:\\BIG.LOG", NumberedLines(40000, "\n"), "BIG.LOG");
  p.startAtLastPart = true;
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(p.documentTitle, "BIG.LOG 3/3");
  EXPECT_EQ(Row(2).substr(0, 11), "line 32001 ");
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

// Where each part starts, by a plain split of the text: after every 16,000th line end.
std::vector<int64_t> PartStartsOf(const std::string& text) {
  std::vector<int64_t> starts{0};
  int lines = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' && text[at] != '\n') continue;
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (++lines % 16000 == 0 && at + 1 < text.size()) starts.push_back(static_cast<int64_t>(at) + 1);
  }
  return starts;
}

struct ShapeCase {
  const char* name;
  std::string text;
};

// The scan finds the parts whatever the line ends, with a CR LF cut by the end of a 256 KiB
// read and a part that would start where the text ends; a Ctrl-Z ends the text; a UTF-8 start
// decides the encoding.
TEST(TextShapes, PartsStartAfterEvery16000thLineEnd) {
  // Line 16,000 ends in a CR that is the last byte of the first read, its LF the first of the
  // next.
  std::string cut = std::string(6159, 'x') + "\r\n";
  for (int i = 2; i <= 16000; ++i) cut += std::string(14, 'y') + "\r\n";
  ASSERT_EQ(cut[262143], '\r');
  std::string mixed;
  for (int i = 0; i < 50000; ++i) mixed += std::string(static_cast<size_t>(i % 37), 'm') + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
  const ShapeCase cases[] = {
      {"Lf", NumberedLines(40000, "\n")},
      {"CrLfCutByARead", cut + cut + "last"},
      {"Mixed", mixed},
      {"EndsAtAPartEnd", NumberedLines(32000, "\n")},
      {"Empty", ""},
  };
  for (const ShapeCase& c : cases) {
    ScriptedMachine sm;
    sm.dos.AddFile("C:\\T.TXT", c.text);
    const TextShape shape = ScanTextShape(sm.dos, sm.dos.Open("C:\\T.TXT", FileMode::Binary));
    EXPECT_EQ(shape.partStarts, PartStartsOf(c.text)) << c.name;
    EXPECT_EQ(shape.textEnd, static_cast<int64_t>(c.text.size())) << c.name;
    EXPECT_FALSE(shape.utf8) << c.name;
  }
  ScriptedMachine sm;
  sm.dos.AddFile("C:\\Z.TXT", NumberedLines(20000, "\n") + "\x1a" + NumberedLines(20000, "\n"));
  sm.dos.AddFile("C:\\U.TXT", kUtf8);
  sm.dos.AddFile("C:\\E.TXT", "caf\xC3\xA9");  // its one character in its last bytes
  EXPECT_TRUE(ScanTextShape(sm.dos, sm.dos.Open("C:\\E.TXT", FileMode::Binary)).utf8);
  const TextShape ended = ScanTextShape(sm.dos, sm.dos.Open("C:\\Z.TXT", FileMode::Binary));
  EXPECT_EQ(ended.textEnd, 20000 * 11);
  EXPECT_EQ(ended.partStarts.size(), 2u);
  EXPECT_TRUE(ScanTextShape(sm.dos, sm.dos.Open("C:\\U.TXT", FileMode::Binary)).utf8);
}

// A search that finds nothing in part 1 reads part 1 and no byte of the parts after it: the
// bytes a run reads with the search, less those of the same run without it.
TEST_F(HostFilesTest, AFailingSearchReadsNoFurtherThanItsPart) {
  const std::string text = NumberedLines(40000, "\n");
  const int64_t partBytes = 16000 * 11;
  Install("C:\\BIG.LOG", text, "BIG.LOG");
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0);
  const int64_t opening = sm.dos.bytesRead;

  HostFilesTest searched;
  searched.Install("C:\\BIG.LOG", text, "BIG.LOG");
  searched.sm.keyboard.Key("/").Type("line 16001").Key("\r").Pause(3).Key("\x1b");
  ASSERT_EQ(searched.Run(), 0);
  EXPECT_EQ(searched.p.documentTitle, "BIG.LOG 1/3");
  EXPECT_EQ(searched.sm.display.beeps, 1);  // not found
  const int64_t searchBytes = searched.sm.dos.bytesRead - opening;
  EXPECT_GT(searchBytes, partBytes - 6000);  // the part was read through
  EXPECT_LE(searchBytes, partBytes + 6000);  // and nothing past it
}

}  // namespace
}  // namespace kivo
