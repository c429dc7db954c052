// Marking, copy and print on the scripted machine: the marks set through the command loop,
// the status-row questions, and the bytes that reach files and printers, compared exactly.
#include "commands/copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

// Esc both leaves an open question and ends the command loop, so a test that backs out of a
// question under RunLoop queues it twice, while one that calls Dialog needs it once.
const std::string kEsc = "\x1b";

// Lines of distinct text and distinct lengths, so that a wrong line or a shifted range shows.
std::vector<std::string> Document(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i)
    lines.push_back("Line " + std::to_string(i) + std::string(static_cast<size_t>(i % 7), '.'));
  return lines;
}

// The document bytes of lines first to last, each with its carriage return and line feed.
std::string Bytes(const std::vector<std::string>& lines, int first, int last) {
  std::string out;
  // Line numbers count from 1, so line i sits at index i - 1. A range with first above last gives
  // ""; a last line beyond the vector would read past its end, so the callers pass ranges already
  // cut to the document.
  for (int i = first; i <= last; ++i) out += lines[static_cast<size_t>(i - 1)] + "\r\n";
  return out;
}

// The failure text the program ended with, or "" when it returned normally.
template <typename F>
std::string FailureOf(F run) {
  try {
    // Only the scripted run-time failure is caught. An exhausted key script passes through and
    // fails the test, so it cannot be mistaken for an expected failure text.
    run();
  } catch (const ScriptedFailure& f) {
    return f.text;
  }
  return "";
}

// Tests drive the code in two ways: RunLoop takes the Alt keys as a user would press them, and
// Dialog calls the copy dialog alone so that its last message can still be read on the status row.
// Either way the keys must be queued before the call.
class CopyTest : public ViewerTest {
 protected:
  void LoadDocument(int count) {
    // The vector that is loaded is also the one the expected bytes are built from. A test with its
    // own text must likewise assign lines before it calls Load, or the two drift apart.
    lines = Document(count);
    Load(lines);
  }
  // Runs the dialog by itself, as the command loop calls it, so that the status row it
  // leaves can be read before any redraw.
  void Dialog(std::string_view modeWord) {
    // The text rows must be filled first, because some tests check that the dialog leaves them
    // alone. Any word other than "COPY" selects printing, a misspelt one included.
    Draw();
    CopyDialog(p, modeWord == "COPY" ? CopyMode::kCopy : CopyMode::kPrint);
  }
  // Taken once after loading and again after the dialog; equal counts mean that the dialog opened
  // nothing, not even a file it then left empty.
  size_t Opens() const { return sm.dos.opened.size(); }
  // The program file also holds the document being read, so tests compare its bytes before and
  // after to show that no copy wrote into its own source.
  std::string Executable() const { return sm.dos.FileBytes("C:\\KIVO.EXE"); }

  std::vector<std::string> lines;
};

// ---- Marking through the command loop ----

TEST_F(CopyTest, MarkTopThenBottomThenTopBelowReversesTheRange) {
  LoadDocument(60);
  p.view.topLine = 10;
  sm.keyboard.Press(kKeyAltM).Key(kEsc);
  RunLoop();
  EXPECT_EQ(p.view.markFirst, 10);
  EXPECT_EQ(p.view.markLast, 10);

  // A 25-row screen shows 23 lines of text, so the bottom one is 10 + 22 = 32. The first mark
  // stays where it was.
  sm.keyboard.Press(kKeyAltB).Key(kEsc);
  RunLoop();
  EXPECT_EQ(p.view.markFirst, 10);
  EXPECT_EQ(p.view.markLast, 32);

  p.view.topLine = 40;
  sm.keyboard.Press(kKeyAltM).Key(kEsc);
  RunLoop();
  EXPECT_EQ(p.view.markFirst, 32);
  EXPECT_EQ(p.view.markLast, 40);

  // Zero in both fields is the state for "nothing marked"; line numbers start at 1, so it cannot
  // be confused with a range.
  sm.keyboard.Press(kKeyAltU).Key(kEsc);
  RunLoop();
  EXPECT_EQ(p.view.markFirst, 0);
  EXPECT_EQ(p.view.markLast, 0);
}

TEST_F(CopyTest, MarkBottomStopsAtTheLastLine) {
  LoadDocument(25);
  p.view.topLine = 10;
  sm.keyboard.Press(kKeyAltB).Key(kEsc);
  RunLoop();
  EXPECT_EQ(p.view.markFirst, 25);
  EXPECT_EQ(p.view.markLast, 25);
}

TEST_F(CopyTest, AfterUnmarkingTheQuestionRefusesM) {
  LoadDocument(30);
  p.view.markFirst = 3;
  p.view.markLast = 7;
  size_t opens = Opens();
  // Alt-U clears the marks before Alt-C asks, so the m gets one beep and the question stays open.
  // The first Esc leaves the question and the second ends the loop.
  sm.keyboard.Press(kKeyAltU).Press(kKeyAltC).Type("m").Key(kEsc).Key(kEsc);
  RunLoop();
  EXPECT_EQ(sm.display.beeps, 1);
  EXPECT_EQ(Opens(), opens);
}

TEST_F(CopyTest, MarksSurviveACopy) {
  LoadDocument(30);
  p.view.markFirst = 3;
  p.view.markLast = 7;
  sm.keyboard.Press(kKeyAltC).Type("m").Type("out.txt\r").Key(kEsc);
  RunLoop();
  // The same range can be copied again without marking it anew;
  // TwoAppendedCopiesKeepTheirLinesApart depends on this.
  EXPECT_EQ(p.view.markFirst, 3);
  EXPECT_EQ(p.view.markLast, 7);
}

// ---- The first question ----

struct QuestionCase {
  // The row text includes its trailing blank, and marked decides whether the <M> choice is
  // offered.
  const char* label;
  const char* modeWord;
  bool marked;
  const char* row;
};

const QuestionCase kQuestions[] = {
    {"CopyUnmarked", "COPY", false, "COPY <F>ile or <S>creen (F, S, or Esc)? "},
    {"CopyMarked", "COPY", true, "COPY <F>ile, <M>arked text, or <S>creen (F, M, S, or Esc)? "},
    {"PrintUnmarked", "PRINT", false, "PRINT <F>ile or <S>creen (F, S, or Esc)? "},
    {"PrintMarked", "PRINT", true, "PRINT <F>ile, <M>arked text, or <S>creen (F, M, S, or Esc)? "},
};

class CopyQuestionTest : public CopyTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(CopyQuestionTest, EscLeavesTheQuestionInBarColoursAndWritesNothing) {
  const QuestionCase& c = GetParam();
  LoadDocument(30);
  if (c.marked) {
    p.view.markFirst = 2;
    p.view.markLast = 4;
  }
  size_t opens = Opens();
  sm.keyboard.Key(kEsc);
  Dialog(c.modeWord);

  EXPECT_EQ(Row(25), Padded(c.row));
  EXPECT_EQ(Attr(25, 1), p.colors.barAttr);
  EXPECT_EQ(Attr(25, 80), p.colors.barAttr);
  EXPECT_EQ(Row(24), Padded(lines[22]));  // the text area is untouched
  EXPECT_EQ(Opens(), opens);
  EXPECT_EQ(sm.display.beeps, 0);
  // The dialog writes in the bar's colours and must set the text colours again before it returns,
  // or later output would appear in the wrong ones.
  EXPECT_EQ(sm.machine.video.fg, p.colors.textColors.fg);
  EXPECT_EQ(sm.machine.video.bg, p.colors.textColors.bg);
}

INSTANTIATE_TEST_SUITE_P(Questions, CopyQuestionTest, ::testing::ValuesIn(kQuestions),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CopyTest, WrongKeysBeepAndMIsRefusedWhileNothingIsMarked) {
  LoadDocument(30);
  size_t opens = Opens();
  // Four keys are refused, each with a beep: m while nothing is marked, Up, x, and Alt-F, which is
  // an extended key and must not pass for the letter F. Esc then ends the question.
  sm.keyboard.Type("m").Press(kKeyUp).Type("x").Press(kKeyAltF).Key(kEsc);
  Dialog("COPY");
  EXPECT_EQ(sm.display.beeps, 4);
  EXPECT_EQ(Opens(), opens);
}

TEST_F(CopyTest, AnswersAreTakenInEitherCase) {
  LoadDocument(30);
  p.view.markFirst = 5;
  p.view.markLast = 6;
  sm.keyboard.Type("m").Type("low.txt\r");
  Dialog("COPY");
  // The name typed in lower case without a folder ends up as an upper-case path in the root of C:.
  EXPECT_EQ(sm.dos.FileBytes("C:\\LOW.TXT"), Bytes(lines, 5, 6));
}

// ---- Esc and the file-name questions ----

TEST_F(CopyTest, EscInTheNameFieldIsAnInvalidNameAndWritesNothing) {
  LoadDocument(30);
  size_t opens = Opens();
  double start = sm.clock.now;
  sm.keyboard.Type("f").Type("abc").Key(kEsc);
  Dialog("COPY");
  EXPECT_EQ(Row(25), Padded("Invalid file name; try Alt-C again with new name"));
  EXPECT_EQ(sm.display.beeps, 1);
  // No key follows the Esc in the script, so the message stands for its full five seconds on the
  // scripted clock.
  EXPECT_GE(sm.clock.now - start, 5.0);
  EXPECT_EQ(Opens(), opens);
  EXPECT_EQ(sm.machine.video.fg, p.colors.textColors.fg);
}

TEST_F(CopyTest, AnExistingNameAsksWhetherToAppendOrOverwrite) {
  LoadDocument(30);
  sm.dos.AddFile("C:\\KEEP.TXT", "keep\r\n");
  // Esc closes the question without clearing it, so its text can still be read from the row
  // afterwards.
  sm.keyboard.Type("f").Type("keep.txt\r").Key(kEsc);
  Dialog("COPY");
  EXPECT_EQ(Row(25), Padded("File already exists (A=append, O=overwrite, Esc=stop)? "));
}

TEST_F(CopyTest, EscAtTheExistingFileQuestionKeepsTheFile) {
  LoadDocument(30);
  sm.dos.AddFile("C:\\KEEP.TXT", "keep\r\n");
  size_t opens = Opens();
  // The x and Up must neither answer the question nor beep, unlike wrong keys at the first
  // question; Esc then stops before anything is opened.
  sm.keyboard.Type("f").Type("keep.txt\r").Type("x").Press(kKeyUp).Key(kEsc);
  Dialog("COPY");
  EXPECT_EQ(sm.dos.FileBytes("C:\\KEEP.TXT"), "keep\r\n");
  EXPECT_EQ(Opens(), opens);
  EXPECT_EQ(sm.display.beeps, 0);  // other keys are dropped silently here
  EXPECT_EQ(sm.machine.video.fg, p.colors.textColors.fg);
}

TEST_F(CopyTest, TheCopyingMessageCountsEveryByteOfTheRange) {
  LoadDocument(30);
  p.view.markFirst = 3;
  p.view.markLast = 7;
  sm.keyboard.Type("m").Type("out.txt\r");
  Dialog("COPY");
  std::string expected = Bytes(lines, 3, 7);
  EXPECT_EQ(Row(25),
            Padded("Copying " + std::to_string(expected.size()) + " bytes to C:\\OUT.TXT"));
  EXPECT_EQ(sm.machine.video.fg, p.colors.textColors.fg);
  EXPECT_EQ(sm.machine.video.bg, p.colors.textColors.bg);
}

// ---- Copies to files, byte for byte ----

struct FileCase {
  // The expected file is kept followed by lines first to last. These two give the range after the
  // choice has been resolved and cut to the document, so they can differ from the marks.
  const char* label;
  char choice;
  int16_t topLine, markFirst, markLast;
  const char* existing;  // the file before the copy; nullptr: none
  char answer;           // to the existing-file question
  int first, last;       // the lines expected after what stays of the old file
  const char* kept;
};

const FileCase kFileCases[] = {
    {"WholeToNewFile", 'f', 1, 0, 0, nullptr, 0, 1, 30, ""},
    {"MarkedToNewFile", 'm', 1, 3, 7, nullptr, 0, 3, 7, ""},
    {"LastLineMarked", 'm', 1, 30, 30, nullptr, 0, 30, 30, ""},
    {"ScreenToNewFile", 's', 5, 0, 0, nullptr, 0, 5, 27, ""},
    {"ScreenNearTheEnd", 's', 25, 0, 0, nullptr, 0, 25, 30, ""},
    {"AppendWithoutCtrlZ", 'm', 1, 3, 4, "old\r\n", 'a', 3, 4, "old\r\n"},
    {"AppendOverCtrlZ", 'm', 1, 3, 4, "old\r\n\x1a", 'a', 3, 4, "old\r\n"},
    {"Overwrite", 'f', 1, 0, 0, "an older and much longer content\r\nthan the copy\r\n", 'o', 1, 30,
     ""},
    {"OverwriteWithMarks", 'm', 1, 9, 9, "old\r\n", 'O', 9, 9, ""},
};

class CopyFileTest : public CopyTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CopyFileTest, WritesExactlyTheLinesChosen) {
  const FileCase& c = GetParam();
  LoadDocument(30);
  if (c.existing) sm.dos.AddFile("C:\\OUT.TXT", c.existing);
  p.view.topLine = c.topLine;
  p.view.markFirst = c.markFirst;
  p.view.markLast = c.markLast;
  sm.keyboard.Press(kKeyAltC).Key(std::string(1, c.choice)).Type("out.txt\r");
  // The answer is queued only when the file exists. Without the question, the letter would reach
  // the command loop as a command.
  if (c.existing) sm.keyboard.Key(std::string(1, c.answer));
  sm.keyboard.Key(kEsc);
  std::string executable = Executable();
  RunLoop();
  EXPECT_EQ(sm.dos.FileBytes("C:\\OUT.TXT"), c.kept + Bytes(lines, c.first, c.last));
  EXPECT_EQ(Executable(), executable);
  EXPECT_EQ(sm.dos.openFiles(), 1);  // only the document is still open
}

INSTANTIATE_TEST_SUITE_P(Files, CopyFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A device is the device whatever its extension or folder: the copy prints, and no file of
// the device's name appears. DOS finds the device, so the existing-file question comes first.
TEST_F(CopyTest, ADeviceNameWithAnExtensionOrAFolderPrints) {
  LoadDocument(5);
  sm.dos.AddDirectory("C:\\ANY\\DIR");
  // The first four names reach the printer and nul swallows its copy, so the printer must hold
  // four copies, not five.
  for (const char* name : {"lpt1", "lpt1.txt", "LPT1.", "c:\\any\\dir\\prn", "nul.dat"}) {
    sm.keyboard.Type("f").Type(name).Key("\r").Key("o");
    Dialog("COPY");
    // An empty script shows that the "o" was read too.
    EXPECT_TRUE(sm.keyboard.Empty()) << name;
  }
  EXPECT_EQ(sm.dos.PrinterBytes("LPT1"),
            Bytes(lines, 1, 5) + Bytes(lines, 1, 5) + Bytes(lines, 1, 5) + Bytes(lines, 1, 5));
  for (const char* file : {"C:\\LPT1", "C:\\LPT1.TXT", "C:\\ANY\\DIR\\PRN", "C:\\NUL.DAT"})
    EXPECT_FALSE(sm.dos.HasFile(file)) << file;
}

TEST_F(CopyTest, TwoAppendedCopiesKeepTheirLinesApart) {
  LoadDocument(30);
  p.view.markFirst = 3;
  p.view.markLast = 4;
  // Alt-C and Alt-D both start the copy dialog. The second copy finds the file made by the first,
  // so it needs the extra "a".
  sm.keyboard.Press(kKeyAltC).Type("m").Type("out.txt\r");
  sm.keyboard.Press(kKeyAltD).Type("m").Type("out.txt\r").Type("a");
  sm.keyboard.Key(kEsc);
  RunLoop();
  EXPECT_EQ(sm.dos.FileBytes("C:\\OUT.TXT"), Bytes(lines, 3, 4) + Bytes(lines, 3, 4));
}

// Many file steps in one run of the command loop, as the DOSBox test runs them: copies to a
// new file, appended and overwritten, prints of the document and of the screen, searches.
TEST_F(CopyTest, ManyCopiesPrintsAndSearchesInOneRun) {
  LoadDocument(60);
  sm.dos.AddFile("C:\\OLD.TXT", "old text");
  sm.keyboard.Press(kKeyAltD).Type("f").Type("one.txt\r");
  sm.keyboard.Press(kKeyAltD).Type("f").Type("one.txt\r").Type("a");
  sm.keyboard.Press(kKeyAltD).Type("f").Type("old.txt\r").Type("o");
  sm.keyboard.Press(kKeyAltP).Type("f").Type("/line 50\r");
  sm.keyboard.Press(kKeyAltD).Type("f").Type("two.txt\r").Type("/line 5\r").Press(kKeyF3);
  sm.keyboard.Press(kKeyAltP).Type("s").Key(kEsc);
  RunLoop();
  const std::string all = Bytes(lines, 1, 60);
  EXPECT_EQ(sm.dos.FileBytes("C:\\ONE.TXT"), all + all);
  EXPECT_EQ(sm.dos.FileBytes("C:\\OLD.TXT"), all);
  EXPECT_EQ(sm.dos.FileBytes("C:\\TWO.TXT"), all);
  // A new search starts at the top: "line 5" is found in line 5, and F3 goes on to line 50.
  EXPECT_EQ(p.view.foundLine, 50);
  EXPECT_EQ(p.view.topLine, 50);
  EXPECT_EQ(sm.dos.PrinterBytes("LPT1"), all + "\f" + Bytes(lines, 50, 60) + "\f");
}

class ScreenCopyTest : public CopyTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenCopyTest, TakesTheLinesOnTheScreenAtEveryHeight) {
  const int rows = GetParam();
  LoadDocument(60);
  // The screen height and pageLines have to change together, because the view expects rows to
  // equal pageLines + 5.
  SetScreenRows(sm.machine, rows);
  p.view.pageLines = static_cast<int16_t>(rows - 5);
  p.view.topLine = 2;
  sm.keyboard.Type("s").Type("out.txt\r");
  Dialog("COPY");
  EXPECT_EQ(sm.dos.FileBytes("C:\\OUT.TXT"), Bytes(lines, 2, 2 + rows - 3));
  EXPECT_EQ(Row(rows).substr(0, 8), "Copying ");
}

INSTANTIATE_TEST_SUITE_P(Heights, ScreenCopyTest, ::testing::Values(25, 43, 50));

TEST_F(CopyTest, ANameWithoutExtensionNamesThatFile) {
  LoadDocument(30);
  p.view.markFirst = 2;
  p.view.markLast = 2;
  // No default extension is added to a name typed without one.
  sm.keyboard.Type("m").Type("notes\r");
  Dialog("COPY");
  EXPECT_EQ(sm.dos.FileBytes("C:\\NOTES"), Bytes(lines, 2, 2));
}

TEST_F(CopyTest, ARangeLargerThanOnePieceIsReadInPiecesOfSixThousandBytes) {
  std::vector<std::string> big;
  for (int i = 1; i <= 200; ++i)
    big.push_back(std::string(57, static_cast<char>('A' + i % 26)) +
                  std::to_string(1000 + i).substr(1));
  lines = big;
  Load(lines);
  std::string expected = Bytes(lines, 1, 200);  // 200 x 62 = 12,400 bytes
  ASSERT_EQ(expected.size(), 12400u);
  sm.keyboard.Type("f").Type("big.txt\r");
  Dialog("COPY");
  EXPECT_EQ(sm.dos.FileBytes("C:\\BIG.TXT"), expected);
  EXPECT_EQ(Row(25), Padded("Copying 12400 bytes to C:\\BIG.TXT"));
}

TEST_F(CopyTest, ADocumentCutShortCopiesTheBytesThatAreThere) {
  LoadDocument(30);
  std::string executable = Executable();
  executable.resize(executable.size() - 4);  // "Line 30..": its dots and its line end go
  // Adding the path again replaces the file's content, while the line table from Load still
  // describes the full length.
  sm.dos.AddFile("C:\\KIVO.EXE", executable);
  p.view.markFirst = 29;
  p.view.markLast = 30;
  sm.keyboard.Type("m").Type("out.txt\r");
  Dialog("COPY");
  std::string expected = Bytes(lines, 29, 30);
  // The full range is 10 + 11 = 21 bytes, and 17 remain. The message must give the bytes found,
  // not the length the line table promises.
  expected.resize(expected.size() - 4);
  EXPECT_EQ(sm.dos.FileBytes("C:\\OUT.TXT"), expected);
  EXPECT_EQ(Row(25),
            Padded("Copying " + std::to_string(expected.size()) + " bytes to C:\\OUT.TXT"));
}

TEST_F(CopyTest, CopyLinesReadsAtMostSixThousandBytesAtATime) {
  std::vector<std::string> big(200, std::string(60, 'x'));
  lines = big;
  Load(lines);
  // Loading the document reads as well, so only the differences from here on belong to the copy.
  int reads = sm.dos.readCalls;
  int64_t bytes = sm.dos.bytesRead;
  CopyLines(p, 1, 200, "C:\\BIG.TXT", OpenMode::kOverwrite);
  EXPECT_EQ(sm.dos.readCalls - reads, 3);  // 6,000 + 6,000 + 400
  EXPECT_EQ(sm.dos.bytesRead - bytes, 12400);
  EXPECT_EQ(sm.dos.FileBytes("C:\\BIG.TXT"), Bytes(lines, 1, 200));
}

// ---- Printing ----

struct PrintCase {
  // The strings init and after are the ones expected around the printed lines.
  const char* label;
  int lineCount;
  bool longLine;  // line 2 is 100 characters long
  char choice;
  int16_t topLine, markFirst, markLast;
  int first, last;
  const char* init;
  const char* after;
};

const PrintCase kPrintCases[] = {
    {"WholeShortLines", 30, false, 'f', 1, 0, 0, 1, 30, "<T>", "<F>"},
    {"WholeLongLine", 30, true, 'f', 1, 0, 0, 1, 30, "<W>", "<F>"},
    {"MarkedMiddle", 30, false, 'm', 1, 3, 7, 3, 7, "<T>", "<P>"},
    {"MarkedToTheEndNotFromLineOne", 30, false, 'm', 1, 2, 30, 2, 30, "<T>", "<P>"},
    {"MarkedWholeDocument", 30, true, 'm', 1, 1, 30, 1, 30, "<W>", "<F>"},
    {"MarkedFromLineOneNotToTheEnd", 30, false, 'm', 1, 1, 29, 1, 29, "<T>", "<P>"},
    {"ScreenOfShortDocument", 10, false, 's', 1, 0, 0, 1, 10, "<T>", "<P>"},
    {"ScreenIsTheWholeDocument", 23, false, 's', 1, 0, 0, 1, 23, "<T>", "<F>"},
    {"ScreenFromLineOne", 30, false, 's', 1, 0, 0, 1, 23, "<T>", "<P>"},
    {"ScreenReachingTheEnd", 30, false, 's', 8, 0, 0, 8, 30, "<T>", "<P>"},
};

class PrintTest : public CopyTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTest, FramesTheLinesWithTheControlStrings) {
  const PrintCase& c = GetParam();
  lines = Document(c.lineCount);
  // The long line goes in before Load, so the document and the expected bytes both contain it.
  if (c.longLine) lines[1] = std::string(100, 'w');
  Load(lines);
  p.printer.port = "LPT1:";
  p.printer.INITT = "<T>";
  p.printer.INITW = "<W>";
  p.printer.AFTERF = "<F>";
  p.printer.AFTERP = "<P>";
  p.view.topLine = c.topLine;
  p.view.markFirst = c.markFirst;
  p.view.markLast = c.markLast;
  sm.keyboard.Press(kKeyAltP).Key(std::string(1, c.choice)).Key(kEsc);
  RunLoop();
  EXPECT_EQ(sm.dos.PrinterBytes("LPT1"), c.init + Bytes(lines, c.first, c.last) + c.after);
  // The port is opened with BIN added to its name.
  EXPECT_EQ(sm.dos.opened.back(), "LPT1:BIN");
}

INSTANTIATE_TEST_SUITE_P(Printer, PrintTest, ::testing::ValuesIn(kPrintCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CopyTest, APortWithoutColonIsAFileOpenedForAppending) {
  LoadDocument(30);
  sm.dos.AddFile("C:\\PRINT.OUT", "old\r\n\x1a");
  p.printer.port = "PRINT.OUT";
  p.printer.INITT = "<T>";
  p.printer.AFTERP = "<P>";
  p.view.markFirst = 4;
  p.view.markLast = 5;
  sm.keyboard.Type("m");
  Dialog("PRINT");
  EXPECT_EQ(sm.dos.FileBytes("C:\\PRINT.OUT"), "old\r\n<T>" + Bytes(lines, 4, 5) + "<P>");
  std::string count = std::to_string(Bytes(lines, 4, 5).size());
  EXPECT_EQ(Row(25), Padded("Copying " + count + " bytes to PRINT.OUT"));
}

TEST_F(CopyTest, CopyToTheTypedPortNameAddsTheControlStrings) {
  // COPY to a file that is also the configured port frames the copy like a print.
  LoadDocument(30);
  // The port and the typed "out.txt" are spelled differently but name the same file, so the match
  // depends on the resolved path.
  p.printer.port = "C:\\OUT.TXT";
  p.printer.INITT = "<T>";
  p.printer.AFTERP = "<P>";
  p.view.markFirst = 4;
  p.view.markLast = 4;
  sm.keyboard.Type("m").Type("out.txt\r");
  Dialog("COPY");
  EXPECT_EQ(sm.dos.FileBytes("C:\\OUT.TXT"), "<T>" + Bytes(lines, 4, 4) + "<P>");
}

// ---- Refused targets ----

struct RefusalCase {
  const char* label;
  const char* typed;
  const char* answer;  // to the existing-file question, when the name exists
};

// The executable is spelled with other case, with a full path and with forward slashes, so a plain
// comparison of the typed text would miss it. Appending is refused just like overwriting.
const RefusalCase kRefusals[] = {
    {"OwnExecutable", "kivo.exe\r", "o"},
    {"OwnExecutableFullPathAppend", "C:\\Kivo.Exe\r", "a"},
    {"OwnExecutableForwardSlash", "c:/kivo.exe\r", "o"},
    {"Directory", "docs\r", ""},
    {"DirectoryWithSlash", "docs\\\r", ""},
    {"Wildcard", "*.txt\r", ""},
    {"QuestionMark", "out?.txt\r", ""},
    {"Malformed", "my+file\r", ""},
    {"Empty", "\r", ""},
    {"NoSuchDrive", "q:x\r", ""},
    {"NoSuchDirectory", "nodir\\x.txt\r", ""},
};

class RefusalTest : public CopyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ShowsTheInvalidNameMessageAndWritesNothing) {
  const RefusalCase& c = GetParam();
  LoadDocument(30);
  sm.dos.AddDirectory("C:\\DOCS");
  sm.dos.AddFile("C:\\DOCS\\A.TXT", "a\r\n");
  std::string executable = Executable();
  size_t opens = Opens();
  double start = sm.clock.now;
  sm.keyboard.Type("f").Type(c.typed).Type(c.answer);
  Dialog("COPY");
  EXPECT_EQ(Row(25), Padded("Invalid file name; try Alt-C again with new name"));
  EXPECT_EQ(sm.display.beeps, 1);
  EXPECT_GE(sm.clock.now - start, 5.0);
  // The refusal must come before the open, since opening for overwrite would already have emptied
  // or created the file.
  EXPECT_EQ(Opens(), opens);
  EXPECT_EQ(Executable(), executable);
  EXPECT_EQ(sm.dos.FileBytes("C:\\DOCS\\A.TXT"), "a\r\n");
  EXPECT_EQ(sm.machine.video.fg, p.colors.textColors.fg);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

// A printer port that names an existing file is appended to, so it is checked as a typed
// copy target: the running executable is refused before anything is opened. A port that
// names no file is opened as it is, and a bad name fails there.
TEST_F(CopyTest, APrinterPortNamingAFileIsCheckedAsACopyTarget) {
  LoadDocument(30);
  sm.dos.AddDirectory("C:\\DOCS");
  for (const char* port : {"kivo.exe", "C:\\Kivo.Exe", "c:/kivo.exe"}) {
    SCOPED_TRACE(port);
    p.printer.port = port;
    std::string executable = Executable();
    size_t opens = Opens();
    const int beeps = sm.display.beeps;
    // The message drops waiting keys before it starts its wait, so a "z" without the pause would
    // be lost. Arriving one second later, it cuts the wait short.
    sm.keyboard.Type("f").Pause(1).Type("z");
    Dialog("PRINT");
    EXPECT_EQ(Row(25), Padded("Invalid file name; try Alt-C again with new name"));
    EXPECT_EQ(sm.display.beeps, beeps + 1);
    EXPECT_EQ(Opens(), opens);
    EXPECT_EQ(Executable(), executable);
  }
  // None of these names an existing file, so they reach the open itself. That fails and ends the
  // run, with neither the message nor its beep.
  for (const char* port : {"my+file", "out?.txt", "nodir\\x.txt", "docs"}) {
    SCOPED_TRACE(port);
    p.printer.port = port;
    const int beeps = sm.display.beeps;
    sm.keyboard.Type("f");
    EXPECT_NE(FailureOf([&] { Dialog("PRINT"); }), "");
    EXPECT_EQ(sm.display.beeps, beeps);
  }
}

TEST_F(CopyTest, AKeyEndsTheInvalidNameMessageEarly) {
  LoadDocument(30);
  double start = sm.clock.now;
  sm.keyboard.Type("f").Type("my+file\r").Pause(1).Type("z");
  Dialog("COPY");
  // The "z" arrives after one second and ends the wait, but the message stays on the row.
  EXPECT_LT(sm.clock.now - start, 5.0);
  EXPECT_EQ(Row(25), Padded("Invalid file name; try Alt-C again with new name"));
}

// ---- Failures of the target ----

TEST_F(CopyTest, AFullDiskEndsTheRunAndLeavesOtherFilesAlone) {
  LoadDocument(30);
  sm.dos.AddFile("C:\\KEEP.TXT", "keep\r\n");
  sm.dos.FailWritesTo("C:\\OUT.TXT", failure::kDiskFull);
  std::string executable = Executable();
  sm.keyboard.Type("f").Type("out.txt\r");
  // A failed write is not turned into a message on the status row; it leaves the dialog as a
  // run-time failure.
  EXPECT_EQ(FailureOf([&] { Dialog("COPY"); }), failure::kDiskFull);
  EXPECT_EQ(sm.dos.FileBytes("C:\\KEEP.TXT"), "keep\r\n");
  EXPECT_EQ(Executable(), executable);
}

TEST_F(CopyTest, APrinterThatIsNotReadyEndsTheRun) {
  LoadDocument(30);
  sm.dos.FailWritesTo("LPT1", failure::kDeviceTimeout);
  sm.keyboard.Type("f");
  EXPECT_EQ(FailureOf([&] { Dialog("PRINT"); }), failure::kDeviceTimeout);
}

// A crafted line table with entries at the 32-bit ends: the positions and the count wrap as
// 32-bit numbers do, so the copy writes nothing or ends with a run-time failure, never more.
TEST_F(CopyTest, PositionsWrapOnATableAtThe32BitEnds) {
  struct Case {
    int32_t before, last;
    std::string failure;
  };
  const Case cases[] = {
      {INT32_MIN, INT32_MAX, ""},                           // the count wraps below 0
      {INT32_MAX - 1, INT32_MAX, "Illegal function call"},  // the start wraps below 1
      {INT32_MAX, INT32_MAX - 1, ""},                       // an end before the start
      {-5, INT32_MAX, ""},                                  // a start before the file
  };
  // Loading again in each round rebuilds the line table before two of its entries are overwritten.
  // In the first case INT32_MAX - INT32_MIN is 4,294,967,295, which is -1 in 32 bits; in the last,
  // INT32_MAX + 5 becomes -2,147,483,644. Neither leaves anything to copy.
  for (const Case& c : cases) {
    LoadDocument(3);
    p.lineTable(0) = c.before;
    p.lineTable(1) = c.last;
    std::string failure = FailureOf([&] { CopyLines(p, 1, 1, "OUT.TXT", OpenMode::kOverwrite); });
    EXPECT_EQ(failure, c.failure) << c.before << " " << c.last;
    // Whatever the table says, the output may not be larger than the file it is read from.
    EXPECT_LE(sm.dos.FileBytes("C:\\OUT.TXT").size(), Executable().size());
  }
}

}  // namespace
}  // namespace kivo
