// The document view on the scripted machine: movement commands, redraws, the screen's rows
// and attributes, the read-ahead window and the shut-down steps.
#include <gtest/gtest.h>

#include "document/attached_document.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "startup/slots.h"
#include "startup/startup.h"
#include "support/viewer_fixture.h"
#include "viewer/command_loop.h"
#include "viewer/draw_screen.h"
#include "viewer/view_document.h"

namespace kivo {
namespace {

std::string Pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

// Lines "line 1".. with one line made `longest` characters long.
std::vector<std::string> WideDocument(int count, int longest) {
  std::vector<std::string> lines = NumberedLines(count);
  lines[1] = std::string(static_cast<size_t>(longest), 'w');
  return lines;
}

struct MoveCase {
  const char* name;
  int lineCount;
  int longestLine;
  int16_t topLine, leftColumn;  // start
  std::vector<int16_t> keys;
  int16_t wantTop, wantLeft;
};

class MovementTest : public ViewerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovementTest, MovesAndClampsAsTheCommandTableSays) {
  const MoveCase& c = GetParam();
  Load(WideDocument(c.lineCount, c.longestLine));
  p.view.topLine = c.topLine;
  p.view.leftColumn = c.leftColumn;
  for (int16_t key : c.keys) sm.keyboard.Press(key);
  sm.keyboard.Key("\x1b");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.topLine, c.wantTop) << c.name;
  EXPECT_EQ(p.view.leftColumn, c.wantLeft) << c.name;
  EXPECT_EQ(sm.display.beeps, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    CommandTable, MovementTest,
    ::testing::Values(
        MoveCase{"UpOnLineOne", 100, 60, 1, 1, {kKeyUp}, 1, 1},
        MoveCase{"Up", 100, 60, 5, 1, {kKeyUp, kKeyUp}, 3, 1},
        MoveCase{
            "DownStopsAtLastLine", 5, 60, 3, 1, {kKeyDown, kKeyDown, kKeyDown, kKeyDown}, 5, 1},
        MoveCase{"PgDn", 100, 60, 1, 1, {kKeyPgDn}, 21, 1},
        MoveCase{"PgDnWithinAPageOfTheEnd", 100, 60, 81, 1, {kKeyPgDn}, 81, 1},
        MoveCase{"PgDnAtTheLimit", 100, 60, 80, 1, {kKeyPgDn}, 100, 1},
        MoveCase{"PgUpFromPageLinesPlusOne", 100, 60, 21, 1, {kKeyPgUp}, 1, 1},
        MoveCase{"PgUpFromPageLines", 100, 60, 20, 1, {kKeyPgUp}, 1, 1},
        MoveCase{"PgUp", 100, 60, 50, 1, {kKeyPgUp}, 30, 1},
        MoveCase{"End", 100, 60, 1, 1, {kKeyEnd}, 80, 1},
        MoveCase{"EndOfShortDocument", 10, 60, 1, 1, {kKeyEnd}, 1, 1},
        MoveCase{"Home", 100, 60, 50, 1, {kKeyHome}, 1, 1},
        MoveCase{"RightWithNarrowLines", 10, 80, 1, 1, {kKeyRight, kKeyTab, kKeyCtrlRight}, 1, 1},
        MoveCase{
            "RightStopsAt21", 10, 100, 1, 19, {kKeyRight, kKeyRight, kKeyRight, kKeyRight}, 1, 21},
        MoveCase{"TabFrom17", 10, 100, 1, 17, {kKeyTab}, 1, 21},
        MoveCase{"TabFromOne", 10, 100, 1, 1, {kKeyTab}, 1, 9},
        MoveCase{"CtrlRight", 10, 100, 1, 1, {kKeyCtrlRight}, 1, 21},
        MoveCase{"ShiftTabFrom21", 10, 100, 1, 21, {kKeyShiftTab}, 1, 13},
        MoveCase{"ShiftTabFrom8", 10, 100, 1, 8, {kKeyShiftTab}, 1, 1},
        MoveCase{"LeftAtColumnOne", 10, 100, 1, 1, {kKeyLeft}, 1, 1},
        MoveCase{"CtrlLeft", 10, 100, 1, 17, {kKeyCtrlLeft}, 1, 1},
        MoveCase{
            "DocumentListKeysWithOneDocument", 10, 100, 4, 5, {kKeyCtrlPgDn, kKeyCtrlPgUp}, 4, 5}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST_F(ViewerTest, LeftColumnNeverOverflowsWithAHugeLongestLine) {
  Load(NumberedLines(3));
  p.view.longestLine = 2000000;
  sm.keyboard.Press(kKeyCtrlRight).Press(kKeyRight).Key("\t").Key("\x1b");
  RunLoop();
  EXPECT_EQ(p.view.leftColumn, INT16_MAX);
}

TEST_F(ViewerTest, KeyWithoutCommandBeepsAndDoesNotRedraw) {
  Load(NumberedLines(30));
  Draw();
  uint32_t writes = sm.machine.video.writes;
  sm.keyboard.Key("z").Press(kKeyUp).Key("\x1b");
  CommandLoop(p);
  EXPECT_EQ(sm.display.beeps, 1);
  EXPECT_EQ(sm.machine.video.writes, writes);  // Up on line 1 does not redraw either
}

TEST_F(ViewerTest, HeldDownOnTheLastLineDoesNotRedraw) {
  Load(NumberedLines(5));
  p.view.topLine = 5;
  Draw();
  uint32_t writes = sm.machine.video.writes;
  for (int i = 0; i < 50; ++i) sm.keyboard.Press(kKeyDown);
  sm.keyboard.Key("\x1b");
  CommandLoop(p);
  EXPECT_EQ(sm.machine.video.writes, writes);
}

TEST_F(ViewerTest, ShowsTopBarLinesAndStatusLine) {
  Load(NumberedLines(38));
  Draw();
  EXPECT_EQ(Row(1), "== Press F1 for Help, Esc to Quit " + std::string(46, '='));
  EXPECT_EQ(Row(2), Pad("line 1"));
  EXPECT_EQ(Row(24), Pad("line 23"));
  EXPECT_EQ(Row(25),
            "==Test Document                 12/20/26 10:00 Line     1:   38 Col    1:   7===");
  EXPECT_EQ(Attr(1, 1), 31);
  EXPECT_EQ(Attr(25, 80), 31);
  EXPECT_EQ(Attr(2, 1), 15);
}

TEST_F(ViewerTest, TenLineDocumentLeavesTheRowsBelowBlank) {
  Load(NumberedLines(10));
  Draw();
  EXPECT_EQ(Row(11), Pad("line 10"));
  for (int row = 12; row <= 24; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(Attr(12, 1), 15);
}

TEST_F(ViewerTest, MarkedLinesAreHighlightedOnlyAsFarAsTheirText) {
  Load({"alpha", "", "gamma", "delta"});
  p.view.markFirst = 1;
  p.view.markLast = 3;
  Draw();
  EXPECT_EQ(Attr(2, 1), 127);
  EXPECT_EQ(Attr(2, 5), 127);
  EXPECT_EQ(Attr(2, 6), 15);  // past the end of "alpha"
  EXPECT_EQ(Attr(3, 1), 15);  // an empty marked line shows no highlight
  EXPECT_EQ(Attr(4, 1), 127);
  EXPECT_EQ(Attr(5, 1), 15);  // not marked
}

TEST_F(ViewerTest, MatchHighlightIsCutAtColumn80AndNeverWraps) {
  std::string line(74, '.');
  line += "NEEDLEHAYSTACK";
  Load({"first", line, "third"});
  p.searchText = "NEEDLEHAYST";
  p.view.foundLine = 2;
  p.view.foundColumn = 75;
  Draw();
  for (int c = 75; c <= 80; ++c) EXPECT_EQ(Attr(3, c), 62) << c;
  EXPECT_EQ(Attr(3, 74), 15);
  EXPECT_EQ(Attr(4, 1), 15);  // nothing spills onto the next row
  EXPECT_EQ(Row(4), Pad("third"));
}

TEST_F(ViewerTest, MatchLeftOfTheViewIsNotHighlighted) {
  Load({"abcdefghij" + std::string(100, 'x')});
  p.searchText = "DEFGHIJ";
  p.view.foundLine = 1;
  p.view.foundColumn = 4;
  p.view.leftColumn = 6;
  Draw();
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(Attr(2, c), 15) << c;
}

TEST_F(ViewerTest, LineLongerThanTheWindowStillShowsAtAnyColumn) {
  std::string huge;
  for (int i = 0; i < 30000; ++i) huge += static_cast<char>('a' + i % 26);
  Load({"short", huge, "after"});
  p.view.leftColumn = 29000;
  Draw();
  EXPECT_EQ(Row(3), huge.substr(28999, 80));
  EXPECT_EQ(Row(4), std::string(80, ' '));  // "after" has no column 29000
}

TEST_F(ViewerTest, WideStatusNumberKeepsTheRowAt80Columns) {
  Load(NumberedLines(30));
  p.view.longestLine = 123456;
  p.view.topLine = 10;
  Draw();
  EXPECT_EQ(sm.machine.video.cursorRow, 25);
  EXPECT_EQ(Row(2), Pad("line 10"));  // nothing scrolled
  EXPECT_EQ(Row(25).substr(63, 17), " Col    1:%123456");
}

// Wide left columns and longest lines take the room of the trailing "=" first, then of the
// end of the title field: every digit stays, the row stays 80 columns.
TEST_F(ViewerTest, WideStatusNumbersKeepEveryDigit) {
  Load(NumberedLines(30));
  struct Case {
    int16_t leftColumn;
    int32_t longestLine;
    std::string title;  // the title field as shown
    std::string tail;   // from " Col " to the end of the row
  };
  const std::string title = "Test Document                ";  // 29 columns
  const Case cases[] = {
      {9999, 9999, title, " Col 9999:9999==="},
      {10000, 9999, title, " Col %10000:9999="},
      {9999, 32768, title, " Col 9999:%32768="},
      {10000, 32768, title.substr(0, 28), " Col %10000:%32768"},
      {31921, 32000, title.substr(0, 28), " Col %31921:%32000"},
      {32767, 2147483647, title.substr(0, 23), " Col %32767:%2147483647"},
  };
  for (const Case& c : cases) {
    p.view.leftColumn = c.leftColumn;
    p.view.longestLine = c.longestLine;
    Draw();
    std::string status = Row(25);
    EXPECT_EQ(status.substr(0, 2 + c.title.size()), "==" + c.title) << status;
    EXPECT_EQ(status.substr(80 - c.tail.size()), c.tail) << status;
    EXPECT_EQ(status.substr(2 + c.title.size(), 21), " 12/20/26 10:00 Line ") << status;
    EXPECT_EQ(sm.machine.video.cursorRow, 25);  // nothing wrapped or scrolled
    EXPECT_EQ(Row(1).substr(0, 12), "== Press F1 ");
  }
}

// Lines that run past the read-ahead window are still shown, every row of them, from reads of
// what the rows show: past the window a drawing reads at most a screen's cells (50 rows of 80)
// at a time, a read for one row or a few, never a second window. No row ever shows another
// line's text.
TEST_F(ViewerTest, LinesPastTheWindowAreReadAsTheirRowsShowThem) {
  constexpr int64_t kWindow = 25000, kRowsRead = 50 * 80;
  for (int lineLength : {2000, 6000}) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i) {
      std::string line;
      for (int col = 1; col <= lineLength; ++col)
        line += static_cast<char>(col % 10 == 0 ? 'A' + i % 26 : 'a' + (i + col) % 26);
      lines.push_back(line);
    }
    Load(lines);
    p.window = ReadWindow{};  // as the document view starts
    for (int16_t left : {1, 2, 3, 500}) {
      p.view.leftColumn = left;
      const int before = sm.dos.readCalls;
      const int64_t bytesBefore = sm.dos.bytesRead;
      Draw();
      const int reads = sm.dos.readCalls - before;
      const int windowReads = left == 1 ? 1 : 0;  // the window is read for the first drawing
      EXPECT_LE(reads, windowReads + 23) << "left column " << left;
      EXPECT_LE(sm.dos.bytesRead - bytesBefore,
                windowReads * kWindow + (reads - windowReads) * kRowsRead)
          << "left column " << left << ", lines of " << lineLength;
      for (int row = 2; row <= 24; ++row)
        EXPECT_EQ(Row(row), lines[static_cast<size_t>(row - 2)].substr(left - 1, 80))
            << "row " << row << ", lines of " << lineLength;
    }
  }
}

// A crafted table whose entries run backwards past the window is drawn from what it can
// read: the rows below a line that ends before the one above never shrink the read.
TEST_F(ViewerTest, ATableRunningBackwardsPastTheWindowStillDraws) {
  Load(std::vector<std::string>(40, std::string(2000, 'w')));
  p.window = ReadWindow{};
  p.view.topLine = 15;
  p.lineTable(30) = p.lineTable(2);  // line 31 starts before line 29, far past the window
  Draw();
  EXPECT_EQ(Row(2), std::string(80, 'w'));
  EXPECT_EQ(Row(16), std::string(80, 'w'));  // line 29
  EXPECT_EQ(sm.machine.video.cursorRow, 25);
}

TEST_F(ViewerTest, StartUpReadsOnlyTheHeaderAndLineTable) {
  std::vector<std::string> lines(2000, std::string(60, 'x'));
  sm.dos.AddFile(kTestProgramPath, BuildExecutable(lines));
  sm.dos.SetProgramPath(kTestProgramPath);
  InitializeProgram(p);
  ASSERT_TRUE(LoadDocumentBlock(p, kTestTitleSlot, kTestDateSlot));
  EXPECT_LE(sm.dos.bytesRead, 6 + 1024 + 10 + 4 * 2001 + 64);
  EXPECT_EQ(p.view.lineCount, 2000);
}

// The whole line table of the longest document comes in one read after the block's header.
TEST_F(ViewerTest, TheLineTableIsReadInOneRead) {
  for (int count : {1, 2000, int{kMaxLines}}) {
    std::vector<std::string> lines(static_cast<size_t>(count), std::string(20, 't'));
    sm.dos.AddFile(kTestProgramPath, BuildExecutable(lines));
    sm.dos.SetProgramPath(kTestProgramPath);
    InitializeProgram(p);
    int before = sm.dos.readCalls;
    ASSERT_TRUE(LoadDocumentBlock(p, kTestTitleSlot, kTestDateSlot));
    // The image length, block 1's length, the block's header and the table.
    EXPECT_LE(sm.dos.readCalls - before, 4) << count << " lines";
    EXPECT_EQ(p.lineTable(count) - p.lineTable(count - 1), 22) << count << " lines";
    if (count < kMaxLines) {
      EXPECT_EQ(p.lineTable(count + 1), 0) << count << " lines";
    }
    sm.dos.CloseAll();
  }
}

TEST_F(ViewerTest, ADrawingReadsAtMostOnceAndSmallMovesReadNothing) {
  std::vector<std::string> lines(2000, std::string(58, 'y'));  // 60 bytes a line
  Load(lines);
  int before = sm.dos.readCalls;
  Draw();
  EXPECT_EQ(sm.dos.readCalls, before + 1);
  p.view.topLine = 5;
  Draw();
  EXPECT_EQ(sm.dos.readCalls, before + 1);
  p.view.topLine = 600;  // 36,000 bytes on: beyond the window
  Draw();
  EXPECT_EQ(sm.dos.readCalls, before + 2);
  p.view.topLine = 590;  // up by 600 bytes: still inside the kept 1,000
  Draw();
  EXPECT_EQ(sm.dos.readCalls, before + 2);
  p.view.topLine = 500;  // before windowFirst
  Draw();
  EXPECT_EQ(sm.dos.readCalls, before + 3);
}

struct WindowCase {
  int32_t freeSpace;
  int32_t size;
};

class WindowSizeTest : public ViewerTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowSizeTest, SizedFromFreeStringSpace) {
  std::vector<std::string> lines(1500, std::string(58, 'z'));
  Load(lines);
  sm.machine.freeStringSpace = GetParam().freeSpace;
  p.view.topLine = 11;  // first byte at 1024 + 10 + 4 * 1501 + 600 + 1
  WindowLookup(p);
  EXPECT_EQ(p.window.windowLast - p.window.windowFirst + 1, GetParam().size);
  EXPECT_EQ(static_cast<int32_t>(p.window.windowBytes.size()), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(FreeSpace, WindowSizeTest,
                         ::testing::Values(WindowCase{20000, 8000}, WindowCase{5000, 6000},
                                           WindowCase{60000, 25000}));

TEST_F(ViewerTest, TopLineAtPosition600ReloadsFromPositionOne) {
  // A document whose text starts at file position 1 is not possible behind an image, so
  // the table is shifted by hand: line 2 starts at position 600.
  Load(NumberedLines(20));
  p.lineTable(1) = 598;
  p.view.topLine = 2;
  WindowLookup(p);
  EXPECT_EQ(p.window.windowFirst, 1);
}

TEST_F(ViewerTest, LastScreenComesFromAWindowEndingWithTheFile) {
  Load(NumberedLines(200));
  sm.keyboard.Press(kKeyEnd).Key("\x1b");
  RunLoop();
  EXPECT_EQ(p.view.topLine, 180);
  EXPECT_EQ(Row(22), Pad("line 200"));
  EXPECT_EQ(Row(23), std::string(80, ' '));
  EXPECT_LT(static_cast<int32_t>(p.window.windowBytes.size()),
            p.window.windowLast - p.window.windowFirst + 1);
}

TEST_F(ViewerTest, EscEndsTheLoopWithoutRedrawing) {
  Load(NumberedLines(3));
  Draw();
  uint32_t writes = sm.machine.video.writes;
  sm.keyboard.Key("\x1b");
  EXPECT_EQ(CommandLoop(p), 0);
  EXPECT_EQ(sm.machine.video.writes, writes);
}

TEST_F(ViewerTest, RulerReplacesTheTopBarAndFollowsTheLeftColumn) {
  Load(WideDocument(5, 200));
  sm.keyboard.Press(kKeyAltR).Press(kKeyRight).Key("\x1b");
  RunLoop();
  EXPECT_EQ(p.view.rulerOn, 1);
  EXPECT_EQ(p.view.rulerColumn, 2);
  EXPECT_EQ(Char(1, 1), 209);
  EXPECT_EQ(Row(1).substr(7, 3), "1.0");
  EXPECT_EQ(Attr(1, 1), 31);
}

TEST_F(ViewerTest, PageEjectWritesFormFeedAndLineEndAndLeavesTheScreen) {
  Load(NumberedLines(3));
  Draw();
  std::string screen = ScreenText(sm.machine.video);
  sm.keyboard.Key("\x06").Key("\x10").Key("\x1b");
  CommandLoop(p);
  EXPECT_EQ(sm.dos.PrinterBytes("LPT1"), "\x0c\r\n\x0c\r\n");
  EXPECT_EQ(ScreenText(sm.machine.video), screen);
}

TEST_F(ViewerTest, PageEjectToAFilePortAppends) {
  Load(NumberedLines(3));
  p.printer.port = "C:\\PRINT.OUT";
  sm.dos.AddFile("C:\\PRINT.OUT", "earlier job");
  PageEject(p);
  EXPECT_EQ(sm.dos.FileBytes("C:\\PRINT.OUT"), "earlier job\x0c\r\n");
}

struct MarkCase {
  const char* name;
  std::vector<std::pair<int16_t, int16_t>> steps;  // topLine, then the Alt key
  int16_t wantFirst, wantLast;
};

class MarkingTest : public ViewerTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkingTest, MarksTheRange) {
  Load(NumberedLines(60));
  for (auto [top, key] : GetParam().steps) {
    p.view.topLine = top;
    sm.keyboard.Press(key).Key("\x1b");
    CommandLoop(p);
  }
  EXPECT_EQ(p.view.markFirst, GetParam().wantFirst);
  EXPECT_EQ(p.view.markLast, GetParam().wantLast);
}

INSTANTIATE_TEST_SUITE_P(
    AltKeys, MarkingTest,
    ::testing::Values(
        MarkCase{"TopAlone", {{10, kKeyAltM}}, 10, 10},
        MarkCase{"ThenBottom", {{10, kKeyAltM}, {10, kKeyAltB}}, 10, 32},
        MarkCase{"ThenTopBelowTheRange", {{10, kKeyAltM}, {10, kKeyAltB}, {40, kKeyAltM}}, 32, 40},
        MarkCase{"BottomClampedToLineCount", {{50, kKeyAltB}}, 60, 60},
        MarkCase{"BottomAboveTheRangeSwaps", {{50, kKeyAltM}, {5, kKeyAltB}}, 27, 50},
        MarkCase{"Unmark", {{10, kKeyAltM}, {12, kKeyAltU}}, 0, 0}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

// The whole program on the scripted machine, from the slots to the shut-down.
class ProgramTest : public ViewerTest {
 protected:
  void Install(const std::vector<std::string>& lines) {
    sm.dos.AddFile(kTestProgramPath, BuildExecutable(lines));
    sm.dos.SetProgramPath(kTestProgramPath);
    p.slots.name = "<0>=<<KIVO    >>";
    p.slots.title = kTestTitleSlot;
    p.slots.date = kTestDateSlot;
    p.slots.defaults = ">>>>/-MONO /PLPT1: . ***<<<<";
  }
};

TEST_F(ProgramTest, ShutDownClearsTheStatusRowAndLeavesTheCursorAbove) {
  Install(NumberedLines(40));
  sm.keyboard.Key("\x1b");
  EXPECT_EQ(RunProgram(p), 0);
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Attr(25, 1), 31);  // blanked in the attribute of its first cell
  EXPECT_EQ(sm.machine.video.cursorRow, 24);
  EXPECT_EQ(sm.machine.video.cursorColumn, 1);
  EXPECT_EQ(sm.dos.openFiles(), 0);
  EXPECT_EQ(Row(2), Pad("line 1"));
}

TEST_F(ProgramTest, ShutDownAfterFiftyRowsUsesTheTallScreen) {
  Install(NumberedLines(100));
  sm.keyboard.Press(kKeyAltE).Key("\x1b");
  RunProgram(p);
  EXPECT_EQ(sm.machine.video.rows, 50);
  EXPECT_EQ(Row(50), std::string(80, ' '));
  EXPECT_EQ(sm.machine.video.cursorRow, 49);
}

TEST_F(ProgramTest, StartLineFromTheCommandLineIsClampedToTheLastLine) {
  Install(NumberedLines(40));
  sm.dos.SetCommandTail("/300");
  sm.keyboard.Key("\x1b");
  RunProgram(p);
  EXPECT_EQ(p.view.topLine, 40);
}

TEST_F(ProgramTest, NameSlotKivoPrintsTheStartUpLine) {
  Install(NumberedLines(3));
  sm.keyboard.Key("\x1b");
  RunProgram(p);
  EXPECT_NE(sm.display.consoleOutput.find("KIVO file viewer               Last revised "
                                          "03/31/93    Reading file..."),
            std::string::npos);
}

TEST_F(ProgramTest, OtherNamePrintsNothingAtStartUp) {
  Install(NumberedLines(3));
  p.slots.name = "<0>=<<kivo    >>";
  sm.keyboard.Key("\x1b");
  RunProgram(p);
  EXPECT_EQ(sm.display.consoleOutput.find("KIVO file viewer"), std::string::npos);
}

// With standard output a file or a pipe the document goes there line by line instead of to a
// screen: no start-up line, no settings file, no viewer, every line however long, status 0.
TEST_F(ProgramTest, TextOnlyOutputWritesEveryLineAndNoScreen) {
  std::vector<std::string> lines = NumberedLines(2000);  // many 6,000-byte chunks
  lines[5] = "a\tb";
  lines[1000] = std::string(20000, 'w');  // longer than a chunk
  lines[1001] = "";
  Install(lines);
  sm.dos.AddFile("C:\\KIVO.INI", "PORT=LPT2:\r\nNOT A RECORD\r\n");  // says nothing here
  sm.display.textOnly = true;
  EXPECT_EQ(RunProgram(p), 0);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_EQ(sm.display.consoleOutput, expected);
  EXPECT_EQ(sm.display.viewerEntries, 0);
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

struct BadBlockCase {
  int16_t lineCount;
};

class BadLineCountTest : public ProgramTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(BadLineCountTest, RefusedWithAMessageAndExitStatusOne) {
  std::string exe = BuildExecutable({"a"});
  // lineCount sits 4 bytes into the document block, after the image and the logo block.
  size_t at = 1024 + 6 + 4;
  exe[at] = static_cast<char>(GetParam() & 0xFF);
  exe[at + 1] = static_cast<char>((GetParam() >> 8) & 0xFF);
  Install({"a"});
  sm.dos.AddFile(kTestProgramPath, exe);
  try {
    RunProgram(p);
    FAIL() << "the program went on";
  } catch (const ScriptedEnd& end) {
    EXPECT_EQ(end.exitCode, 1);
  }
  std::string out = sm.display.consoleOutput;
  EXPECT_NE(out.find("holds " + std::to_string(GetParam()) + " lines"), std::string::npos) << out;
  EXPECT_NE(out.find("1 to 16000"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, BadLineCountTest,
                         ::testing::Values(int16_t{0}, int16_t{-5}, int16_t{16001}));

TEST_F(ProgramTest, TailThatEndsTooEarlyIsTheIllegalFunctionCallFailure) {
  std::string exe = BuildExecutable(NumberedLines(10));
  Install({"a"});
  sm.dos.AddFile(kTestProgramPath, exe.substr(0, 1024 + 6 + 12));  // table cut short
  try {
    RunProgram(p);
    FAIL() << "the program went on";
  } catch (const ScriptedFailure& f) {
    EXPECT_EQ(f.text, "Illegal function call");
    EXPECT_EQ(f.module, "KIVOINCL");
  }
}

TEST_F(ProgramTest, NoTailAtAllFails) {
  Install({"a"});
  sm.dos.AddFile(kTestProgramPath, BuildExecutable({"a"}).substr(0, 1024));
  EXPECT_THROW(RunProgram(p), ScriptedFailure);
}

}  // namespace
}  // namespace kivo
