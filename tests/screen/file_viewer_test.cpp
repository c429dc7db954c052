// The file viewer on the scripted machine, from the command line to the shut-down: which files
// the list holds and in what order, Ctrl-PgDn and Ctrl-PgUp through them, what each file's
// view starts with, the refusals, copies and prints, and the text where there is no screen.
#include "startup/file_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/copy.h"
#include "document/converted_copy.h"
#include "platform/key_codes.h"
#include "startup/startup.h"
#include "support/viewer_fixture.h"
#include "viewer/command_loop.h"
#include "viewer/draw_screen.h"

namespace kivo {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Files of distinct line ends: CR LF, LF, CR and none at the end.
const Files kFiles = {
    {"C:\\A.TXT", "alpha one\r\nalpha two\r\nalpha three\r\n"},
    {"C:\\B.TXT", "beta one\nbeta two\n"},
    {"C:\\C.DOC", "gamma one\rgamma two\r"},
    {"C:\\D.BAT", "echo delta"},
    {"C:\\E.LOG", "not a default\n"},
    {"C:\\DOCS\\F.TXT", "foxtrot\n"},
    {"C:\\DOCS\\G.TXT", "golf\n\n\n"},
    {"C:\\LISTS\\X.DOC", "x ray\n"},
    {"C:\\LISTS\\L.LST", "..\\B.TXT\r\n\r\n   \r\n*.DOC  \r\n\\A.TXT\r\n..\\B.TXT\r\n"},
};

class FileViewerTest : public ViewerTest {
 protected:
  // The file viewer as C:\KIVO.EXE with its delivered defaults, and the files.
  void Install(const Files& files = kFiles) {
    sm.dos.AddFile(kTestProgramPath, BuildFileViewer());
    sm.dos.SetProgramPath(kTestProgramPath);
    for (const auto& [path, bytes] : files) sm.dos.AddFile(path, bytes);
    p.slots.name = "<0>=<<KIVO    >>";
    p.slots.title = kTestTitleSlot;
    p.slots.date = kTestDateSlot;
    p.slots.defaults = ">>>>/-MONO /PLPT1: ***<<<<";
  }
  // RunProgram, and the exit code it ends with however it ends.
  int Run() {
    try {
      return RunProgram(p);
    } catch (const ScriptedEnd& end) {
      return end.exitCode;
    }
  }
};

struct ListCase {
  const char* name;
  std::string tail;                // as DOS hands it over
  std::vector<std::string> words;  // or the words of a host's shell
  std::vector<int16_t> keys;       // before the Esc that ends the run
  const char* title;
  int16_t topLine, lineCount;
  const char* row2;  // the top line shown
};

const ListCase kListCases[] = {
    {"Pattern", "*.TXT", {}, {}, "A.TXT 1/2", 1, 3, "alpha one"},
    {"NextFileEndsInLf", "*.TXT", {}, {kKeyCtrlPgDn}, "B.TXT 2/2", 1, 2, "beta one"},
    {"NoFurtherThanTheLast",
     "*.txt",
     {},
     {kKeyCtrlPgDn, kKeyCtrlPgDn},
     "B.TXT 2/2",
     1,
     2,
     "beta one"},
    {"AndBack", "*.TXT", {}, {kKeyCtrlPgDn, kKeyCtrlPgUp}, "A.TXT 1/2", 1, 3, "alpha one"},
    {"NoFurtherThanTheFirst", "*.TXT", {}, {kKeyCtrlPgUp}, "A.TXT 1/2", 1, 3, "alpha one"},
    {"DefaultsDocFirstThenTxtThenBat", "", {}, {}, "C.DOC 1/4", 1, 2, "gamma one"},
    {"DefaultsToTheBatFile",
     "",
     {},
     {kKeyCtrlPgDn, kKeyCtrlPgDn, kKeyCtrlPgDn},
     "D.BAT 4/4",
     1,
     1,
     "echo delta"},
    {"OneFileHasNoPlace", "D.BAT", {}, {kKeyCtrlPgDn}, "D.BAT", 1, 1, "echo delta"},
    {"AFolderIsItsFiles", "DOCS", {}, {kKeyCtrlPgDn}, "G.TXT 2/2", 1, 3, "golf"},
    {"AFolderWithItsSeparator", "docs\\", {}, {}, "F.TXT 1/2", 1, 1, "foxtrot"},
    {"ListFileLinesFromItsFolder", "@LISTS\\L.LST", {}, {}, "B.TXT 1/3", 1, 2, "beta one"},
    {"ListFileDuplicateOnce",
     "@LISTS\\L.LST",
     {},
     {kKeyCtrlPgDn, kKeyCtrlPgDn, kKeyCtrlPgDn},
     "A.TXT 3/3",
     1,
     3,
     "alpha one"},
    {"TheLastListFileCounts",
     "@NONE.LST @LISTS\\L.LST",
     {},
     {kKeyCtrlPgDn},
     "X.DOC 2/3",
     1,
     1,
     "x ray"},
    {"StartLineForTheFirstFileOnly", "/2 *.TXT", {}, {}, "A.TXT 1/2", 2, 3, "alpha two"},
    {"StartLineThenLineOne",
     "/2 *.TXT",
     {},
     {kKeyCtrlPgDn, kKeyCtrlPgUp},
     "A.TXT 1/2",
     1,
     3,
     "alpha one"},
    {"HostWordsInTheirOrder", "", {"b.txt", "A.TXT", "/2"}, {}, "B.TXT 1/2", 2, 2, "beta two"},
    {"HostWordsThenTheSpecification",
     "",
     {"d.bat", "*.DOC"},
     {kKeyCtrlPgDn},
     "C.DOC 2/2",
     1,
     2,
     "gamma one"},
};

class FileLists : public FileViewerTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(FileLists, ShowTheFileWithItsNameItsPlaceAndItsLines) {
  const ListCase& c = GetParam();
  Install();
  if (c.words.empty())
    sm.dos.SetCommandTail(c.tail);
  else
    sm.dos.SetCommandWords(c.words);
  for (int16_t key : c.keys) sm.keyboard.Press(key);
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0) << sm.display.consoleOutput;
  EXPECT_EQ(p.documentTitle, c.title);
  EXPECT_EQ(p.documentDate, "12/20/26 10:00");
  EXPECT_EQ(p.view.topLine, c.topLine);
  EXPECT_EQ(p.view.lineCount, c.lineCount);
  std::string row2 = c.row2;
  row2.resize(80, ' ');
  EXPECT_EQ(Row(2), row2);
  EXPECT_EQ(sm.display.beeps, 0);  // the list keys at either end do nothing, silently
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileLists, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At the last file Ctrl-PgDn draws nothing and gives no beep; Ctrl-PgUp ends the view with -1
// for the caller to open the one before.
TEST_F(FileViewerTest, AtTheLastFileCtrlPgDnDoesNothing) {
  LoadFile("beta one\nbeta two\n", "C:\\B.TXT");
  p.view.documentCount = 2;
  p.view.documentIndex = 2;
  DrawScreen(p);
  const uint32_t writes = sm.machine.video.writes;
  sm.keyboard.Press(kKeyCtrlPgDn).Press(kKeyCtrlPgDn).Press(kKeyCtrlPgUp);
  EXPECT_EQ(CommandLoop(p), -1);
  EXPECT_EQ(sm.machine.video.writes, writes);
  EXPECT_EQ(sm.display.beeps, 0);
}

// The date field is the file's time stamp.
TEST_F(FileViewerTest, TheDateIsTheFilesTimeStamp) {
  Install();
  sm.dos.SetFileTime("C:\\B.TXT", (45 << 9) | (3 << 5) | 4, (6 << 11) | (7 << 5));
  sm.dos.SetCommandTail("*.TXT");
  sm.keyboard.Press(kKeyCtrlPgDn).Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(p.documentDate, "03/04/25 06:07");
}

// The status line as DrawScreen writes it for a file.
TEST_F(FileViewerTest, TheStatusLineShowsNamePlaceDateAndNumbers) {
  LoadFile("first\nsecond line\n", "C:\\NOTES.TXT");
  FileTitle("NOTES.TXT", 2, 5, p.documentTitle);
  DrawScreen(p);
  EXPECT_EQ(Row(25),
            "==NOTES.TXT 2/5                 12/20/26 10:00 Line     1:    2 Col    1:  11===");
}

struct TitleCase {
  const char* name;
  int16_t index, count;
  const char* title;
};

TEST(FileTitles, KeepThePlaceInTwentyNineColumns) {
  const TitleCase cases[] = {
      {"NOTES.TXT", 1, 1, "NOTES.TXT"},
      {"NOTES.TXT", 12, 345, "NOTES.TXT 12/345"},
      {"a-very-long-host-file-name-for-logs.log", 2, 63, "a-very-long-host-file-na 2/63"},
      {"exactly-twenty-nine-columns-x", 1, 1, "exactly-twenty-nine-columns-x"},
  };
  for (const TitleCase& c : cases) {
    std::string title = "old";
    FileTitle(c.name, c.index, c.count, title);
    EXPECT_EQ(title, c.title);
    EXPECT_LE(title.size(), 29u);
  }
}

struct NoMatchCase {
  const char* name;
  std::string tail;
  const char* message;
};

class NothingToShow : public FileViewerTest, public ::testing::WithParamInterface<NoMatchCase> {};

// Nothing to show: the message names what was asked for, exit code 1, no viewer.
TEST_P(NothingToShow, SaysWhatMatchedNothingAndEndsWithCode1) {
  Install({{"C:\\E.LOG", "log\n"}, {"C:\\EMPTY.LST", "\r\n  \r\n"}});
  sm.dos.SetCommandTail(GetParam().tail);
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(sm.display.consoleOutput.find(GetParam().message), std::string::npos)
      << sm.display.consoleOutput;
  EXPECT_EQ(sm.display.viewerEntries, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToShow,
    ::testing::Values(
        NoMatchCase{"Pattern", "NOMATCH*.XYZ", "No file matches \"NOMATCH*.XYZ\".\n"},
        NoMatchCase{"Defaults", "", "No file matches *.DOC, *.TXT or *.BAT.\n"},
        NoMatchCase{"MissingListFile", "@NONE.LST", "No file matches the list \"NONE.LST\".\n"},
        NoMatchCase{"EmptyListFile", "@EMPTY.LST", "No file matches the list \"EMPTY.LST\".\n"},
        NoMatchCase{"AFolderOfNoFiles", "\\NOPE\\", "No file matches \"\\NOPE\\\".\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A host's shell gave a file and a pattern that matches nothing: the file is shown.
TEST_F(FileViewerTest, APatternThatMatchesNothingBesideFileWordsAddsNothing) {
  Install();
  sm.dos.SetCommandWords({"a.txt", "*.XYZ"});
  sm.keyboard.Key("\x1b");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(p.documentTitle, "A.TXT");
}

struct RefusalCase {
  const char* name;
  std::string bytes;
  const char* message;
};

class RefusedFiles : public FileViewerTest, public ::testing::WithParamInterface<RefusalCase> {};

// A file of more than 16,000 lines, or with a line longer than 32,767 characters, is refused
// as a document of too many lines is: the message, exit code 1, every file closed.
TEST_P(RefusedFiles, EndTheRunWithTheirMessage) {
  Install({{"C:\\BIG.TXT", GetParam().bytes}});
  sm.dos.SetCommandTail("BIG.TXT");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(sm.dos.openFiles(), 0);
  EXPECT_NE(sm.display.consoleOutput.find(GetParam().message), std::string::npos)
      << sm.display.consoleOutput;
}

std::string ManyLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "x\n";
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFiles,
    ::testing::Values(RefusalCase{"TooManyLines", ManyLines(16001),
                                  "C:\\BIG.TXT has more than 16000 lines.\n"},
                      RefusalCase{"LineTooLong", std::string(32768, 'w'),
                                  "C:\\BIG.TXT has a line longer than 32767 characters.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

const Files kWords = {{"C:\\A.TXT", "one word\ntwo\n"}, {"C:\\B.TXT", "no\nthe word again\n"}};

// Marks and the match belong to their file: the next starts with neither.
TEST_F(FileViewerTest, MarksAndTheMatchStayWithTheirFile) {
  Install(kWords);
  sm.dos.SetCommandTail("*.TXT");
  sm.keyboard.Press(kKeyAltM).Key("/").Type("word").Key("\r");
  sm.keyboard.Press(kKeyCtrlPgDn).Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(p.documentTitle, "B.TXT 2/2");
  EXPECT_EQ(p.view.markFirst, 0);
  EXPECT_EQ(p.view.foundLine, 0);
  EXPECT_EQ(p.searchText, "WORD");
}

// The search text goes on to the next file, where F3 finds it from the start.
TEST_F(FileViewerTest, F3SearchesOnInTheNextFile) {
  Install(kWords);
  sm.dos.SetCommandTail("*.TXT");
  sm.keyboard.Key("/").Type("word").Key("\r").Press(kKeyCtrlPgDn).Press(kKeyF3).Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(p.documentTitle, "B.TXT 2/2");
  EXPECT_EQ(p.view.foundLine, 2);
  EXPECT_EQ(p.view.foundColumn, 5);
}

struct TargetCase {
  const char* name;
  const char* tail;
  std::string keys;  // after Alt-C (or Alt-P when starting with "p")
};

class OntoTheViewedFile : public FileViewerTest,
                          public ::testing::WithParamInterface<TargetCase> {};

// A copy or a print onto the file being viewed is refused with the invalid-name message, by
// any name DOS gives it; the file is unchanged.
TEST_P(OntoTheViewedFile, IsRefusedAndTheFileStaysAsItWas) {
  const std::string bytes = "alpha one\r\nalpha two\r\n";
  Install({{"C:\\A.TXT", bytes}});
  sm.dos.SetCommandTail(GetParam().tail);
  const std::string keys = GetParam().keys;
  // The message's wait drops the keys typed ahead: the key that ends it comes later.
  sm.keyboard.Press(keys[0] == 'p' ? kKeyAltP : kKeyAltC).Type(keys.substr(1)).Pause(1).Key("x");
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(sm.dos.FileBytes("C:\\A.TXT"), bytes);
  EXPECT_EQ(sm.display.beeps, 1);
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OntoTheViewedFile,
                         ::testing::Values(TargetCase{"ByItsName", "A.TXT", "cfa.txt\r"},
                                           TargetCase{"ByItsFullName", "A.TXT", "cfc:\\a.txt\r"},
                                           TargetCase{"WithAFinalDot", "A.TXT", "cfA.TXT.\r"},
                                           TargetCase{"AsThePrinterPort", "/PA.TXT A.TXT", "pf"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another file takes the copy, with the lines' own ends.
TEST_F(FileViewerTest, ACopyWritesTheLinesWithTheirOwnEnds) {
  Install({{"C:\\B.TXT", "beta one\nbeta two\rlast"}});
  sm.dos.SetCommandTail("B.TXT");
  sm.keyboard.Press(kKeyAltC).Key("f").Type("out.txt\r").Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(sm.dos.FileBytes("C:\\OUT.TXT"), "beta one\nbeta two\rlast");
}

// Where the output is a file or a pipe, every listed file's text is written in turn.
TEST_F(FileViewerTest, WithoutAScreenEveryFileIsWrittenInTurn) {
  Install();
  sm.dos.SetCommandTail("*.TXT");
  sm.display.textOnly = true;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(sm.display.consoleOutput, "alpha one\nalpha two\nalpha three\nbeta one\nbeta two\n");
  EXPECT_EQ(sm.display.viewerEntries, 0);
}

const std::string kTabs = "a\tb\n\tindented\r\n12345678\tx";

// With converted copies (the host's), a tab moves to the next 8-column stop on the screen and
// in the printer's bytes, while a copy of lines writes the file's own bytes.
TEST_F(FileViewerTest, TabsAreExpandedWhereTheSystemKeepsConvertedCopies) {
  Install({{"C:\\TABS.TXT", kTabs}});
  sm.dos.SetCommandTail("TABS.TXT /PPRINTED.TXT");
  p.convertedCopy = ExpandTabsInCopy;
  sm.keyboard.Press(kKeyAltC).Key("f").Type("copy.txt\r");
  sm.keyboard.Press(kKeyAltP).Key("f").Key("\x1b");
  ASSERT_EQ(Run(), 0) << sm.display.consoleOutput;
  EXPECT_EQ(Row(2).substr(0, 10), "a       b ");
  EXPECT_EQ(Row(3).substr(0, 17), "        indented ");
  EXPECT_EQ(Row(4).substr(0, 18), "12345678        x ");
  EXPECT_EQ(p.view.longestLine, 17);
  EXPECT_EQ(sm.dos.FileBytes("C:\\COPY.TXT"), kTabs);
  EXPECT_EQ(sm.dos.FileBytes("C:\\PRINTED.TXT"),
            "a       b\r\n        indented\r\n12345678        x\r\n\x0c");
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

// Without them (DOS) a tab is shown as its glyph, as in a document.
TEST_F(FileViewerTest, TabsAreTheirGlyphWithoutConvertedCopies) {
  Install({{"C:\\TABS.TXT", kTabs}});
  sm.dos.SetCommandTail("TABS.TXT");
  sm.keyboard.Key("\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Row(2).substr(0, 4), "a\tb ");
}

}  // namespace
}  // namespace kivo
