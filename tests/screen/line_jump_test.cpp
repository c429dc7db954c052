// Line jump and command shell on the scripted machine: the prompts, the number conversion,
// the relative forms and their clamps, and the shell escape through the command loop.
#include "commands/line_jump.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

// Text-mode attribute bytes keep the background in the high four bits and the foreground in the
// low four, so the bar is bright white on blue and the caret cell is blue on light grey.
constexpr uint8_t kBarAttr = 0x1F;
constexpr uint8_t kCaretAttr = 0x71;

struct NumberCase {
  const char* entry;
  // The result is 16 bits wide, so entries beyond -32768 to 32767 are expected at the nearer
  // limit, not wrapped.
  int16_t value;
};

class EntryNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(EntryNumberTest, ConvertsLikeTheLineJump) {
  EXPECT_EQ(EntryNumber(GetParam().entry), GetParam().value) << '"' << GetParam().entry << '"';
}

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 32767.5 would round to
// 32768 and is held at 32767. Reading stops at the first character that doesn't fit, so "1 2"
// gives 1 and "1e+" keeps its 1 without an exponent. D works as an exponent letter like E. A zero
// mantissa stays 0 whatever its exponent, so "0e999" must not hit the limit. Converting through a
// double would fail here: 1.49999999999999999999 would become 1.5 and round to 2.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryNumberTest,
    ::testing::Values(
        NumberCase{"38", 38}, NumberCase{"  7", 7}, NumberCase{"+7", 7}, NumberCase{"-12", -12},
        NumberCase{"12ab", 12}, NumberCase{"abc", 0}, NumberCase{"", 0}, NumberCase{"-", 0},
        NumberCase{".", 0}, NumberCase{"1 2", 1}, NumberCase{"2.5", 2}, NumberCase{"3.5", 4},
        NumberCase{"-2.5", -2}, NumberCase{"-3.5", -4}, NumberCase{".5", 0}, NumberCase{"1.5", 2},
        NumberCase{"0.51", 1}, NumberCase{"2.49", 2}, NumberCase{"1e3", 1000},
        NumberCase{"2E1", 20}, NumberCase{"1d2", 100}, NumberCase{"25e-1", 2},
        NumberCase{"35e-1", 4}, NumberCase{"5e+1", 50}, NumberCase{"1E", 1}, NumberCase{"1e+", 1},
        NumberCase{"1ex", 1}, NumberCase{"32767", 32767}, NumberCase{"99999", 32767},
        NumberCase{"-32768", -32768}, NumberCase{"-99999", -32768}, NumberCase{"1e99", 32767},
        NumberCase{"1e999", 32767}, NumberCase{"9e-99", 0}, NumberCase{"&H10", 0},
        NumberCase{"0e999", 0}, NumberCase{"00e99", 0}, NumberCase{"-0d99", 0},
        // Exact at the rounding digit, however far from it the digits go.
        NumberCase{"32766.5", 32766}, NumberCase{"32767.5", 32767}, NumberCase{"-32768.5", -32768},
        NumberCase{"-32767.5", -32768}, NumberCase{"-32769", -32768},
        NumberCase{"327675e-1", 32767}, NumberCase{"32768e0", 32767},
        NumberCase{"1.49999999999999999999", 1}, NumberCase{"2.50000000000000000001", 3},
        NumberCase{"2.50000000000000000000", 2}, NumberCase{"0.5", 0}, NumberCase{"5e-1", 0},
        NumberCase{"6e-1", 1}, NumberCase{"0.05e1", 0}, NumberCase{"0.0051e2", 1},
        NumberCase{"99999e-5", 1}, NumberCase{"12345.6789", 12346},
        NumberCase{"123456789e-4", 12346}, NumberCase{"0.000123e4", 1},
        NumberCase{"000000000000000000000000012", 12}, NumberCase{"1.5e1", 15},
        NumberCase{"12345678901234567890e-15", 12346}, NumberCase{"1e99999999", 32767},
        NumberCase{"-1e-99999999", 0}, NumberCase{"1.e2", 100}, NumberCase{"1.5e", 2},
        NumberCase{"1e2.5", 100}, NumberCase{"- 5", 0}, NumberCase{"+-5", 0}));

TEST(EntryNumber, VeryLongEntriesStayExact) {
  // 10^5 written with 3000 zeros after it and an exponent that takes them back.
  EXPECT_EQ(EntryNumber("1" + std::string(3000, '0') + "e-2996"), 10000);
  // The first nonzero digit sits 3001 places after the point, so 25e3002 there comes back to
  // exactly 25.
  EXPECT_EQ(EntryNumber("0." + std::string(3000, '0') + "25e3002"), 25);
  // This is exactly 0.5, a tie that goes to the even 0.
  EXPECT_EQ(EntryNumber("0." + std::string(3000, '0') + "5e3000"), 0);
  // The same half with a 1 far behind it is just above the tie, so even that last digit has to
  // count and the result is 1.
  EXPECT_EQ(EntryNumber("0." + std::string(3000, '0') + "5" + std::string(50, '0') + "1e3000"), 1);
  EXPECT_EQ(EntryNumber(std::string(300000, '7')), 32767);
  EXPECT_EQ(EntryNumber("0." + std::string(300000, '0') + "1e9"), 0);
}

// topLine 10 of 38 lines; the command key, the entry as typed, the topLine after.
struct JumpCase {
  // Single key that opens the prompt: + and - move relative to topLine, while G, g and # name a
  // line.
  const char* key;
  const char* typed;
  int16_t topLine;
};

class LineJumpTest : public ViewerTest, public ::testing::WithParamInterface<JumpCase> {};

// Goes through the command loop, so the final Esc is what ends it. Where the entry itself ends in
// Esc, that one closes the field and leaves topLine alone; the empty keyboard afterwards shows
// that both were read.
TEST_P(LineJumpTest, MovesTopLineOrLeavesIt) {
  const JumpCase& c = GetParam();
  Load(NumberedLines(38));
  p.view.topLine = 10;
  p.view.leftColumn = 3;
  sm.keyboard.Key(c.key).Type(c.typed).Key("\x1b");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_TRUE(sm.keyboard.Empty());
  EXPECT_EQ(p.view.topLine, c.topLine);
  EXPECT_EQ(p.view.leftColumn, 3);
  EXPECT_EQ(sm.display.beeps, 0);
}

// Relative moves are clamped only in the direction of their key: + 100 from 10 stops at 38 and -
// 100 stops at 1. A negative entry that overshoots the other way is dropped: + with -20 would
// reach -10, so topLine stays 10, yet + with -9 lands on 1. Absolute entries outside 1 to 38 are
// ignored, not clamped. With + 99999 the entry becomes 32767, and adding 10 exceeds 16 bits, so
// the sum must not wrap before the clamp.
INSTANTIATE_TEST_SUITE_P(
    Entries, LineJumpTest,
    ::testing::Values(
        JumpCase{"+", "100\r", 38}, JumpCase{"-", "100\r", 1}, JumpCase{"G", "0\r", 10},
        JumpCase{"G", "39\r", 10}, JumpCase{"G", "38\r", 38}, JumpCase{"g", "5\r", 5},
        JumpCase{"#", "1\r", 1}, JumpCase{"+", "5\r", 15}, JumpCase{"-", "5\r", 5},
        JumpCase{"+", "-20\r", 10}, JumpCase{"+", "-9\r", 1}, JumpCase{"-", "-30\r", 10},
        JumpCase{"-", "-28\r", 38}, JumpCase{"G", "12ab\r", 12}, JumpCase{"G", "abc\r", 10},
        JumpCase{"+", "abc\r", 10}, JumpCase{"-", "abc\r", 10}, JumpCase{"G", "2.5\r", 2},
        JumpCase{"G", "3.5\r", 4}, JumpCase{"G", " 7\r", 7}, JumpCase{"G", "-5\r", 10},
        JumpCase{"G", "25e-1\r", 2}, JumpCase{"+", "99999\r", 38}, JumpCase{"-", "99999\r", 1},
        JumpCase{"G", "99999\r", 10}, JumpCase{"+", "1e9\r", 38}, JumpCase{"G", "\r", 10},
        JumpCase{"G", "5\x1b", 10}, JumpCase{"+", "5\x1b", 10}, JumpCase{"G", "123456\r", 10}));

struct PromptCase {
  const char* key;
  const char* question;
};

class LineJumpPromptTest : public ViewerTest, public ::testing::WithParamInterface<PromptCase> {};

// Both questions are 17 characters long, which puts the field at column 18. The typed "12" fills
// columns 18 and 19, leaving the caret on 20, the one cell with a different attribute.
TEST_P(LineJumpPromptTest, AsksOnStatusRowWithFieldAtColumn18) {
  Load(NumberedLines(38));
  Draw();
  // GotoLine is called without the loop here, so the key that selects the question has to be set
  // by hand.
  p.keyText = GetParam().key;
  // No Enter follows the digits, so the wait for more input ends in ScriptExhausted and the open
  // prompt stays on the screen to be read.
  sm.keyboard.idleLimit = 20;
  sm.keyboard.Type("12");
  EXPECT_THROW(GotoLine(p), ScriptExhausted);  // the field is still open
  EXPECT_EQ(Row(25), Padded(std::string(GetParam().question) + "12"));
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(Attr(25, column), column == 20 ? kCaretAttr : kBarAttr) << column;
}

INSTANTIATE_TEST_SUITE_P(Keys, LineJumpPromptTest,
                         ::testing::Values(PromptCase{"+", "Number of lines? "},
                                           PromptCase{"-", "Number of lines? "},
                                           PromptCase{"G", "Goto which line? "},
                                           PromptCase{"g", "Goto which line? "},
                                           PromptCase{"#", "Goto which line? "}));

TEST(LineJumpField, TakesAtMostFiveCharacters) {
  ScriptedMachine sm;
  Program p{sm.machine};
  // No document is loaded; the line count alone makes 12347 a valid target.
  p.view.lineCount = 16000;
  p.view.topLine = 1;
  p.keyText = "G";
  sm.keyboard.Type("1234567\r");
  GotoLine(p);
  EXPECT_EQ(p.view.topLine, 12347);  // the 6th and 7th digits overwrite the 5th cell
  // The prompt must hand back the text colours, or later output would carry on in the colours of
  // the bar.
  EXPECT_EQ(sm.machine.video.fg, p.colors.textColors.fg);
  EXPECT_EQ(sm.machine.video.bg, p.colors.textColors.bg);
}

class CommandShellTest : public ViewerTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(CommandShellTest, RunsShellAndRedraws) {
  Load(NumberedLines(38));
  p.view.topLine = 7;
  // The Esc after the shell key ends the loop, which shows that the loop goes on once the shell
  // returns.
  sm.keyboard.Press(GetParam()).Key("\x1b");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(sm.shell.runs, 1);
  EXPECT_NE(sm.display.consoleOutput.find("Type EXIT to return to KIVO\n"), std::string::npos);
  EXPECT_EQ(p.view.topLine, 7);
  EXPECT_EQ(Row(2).substr(0, 7), "line 7 ");  // redrawn from the view
}

INSTANTIATE_TEST_SUITE_P(AltJAndAltG, CommandShellTest, ::testing::Values(kKeyAltJ, kKeyAltG));

class CommandShellScreenTest : public ViewerTest {};

TEST_F(CommandShellScreenTest, NoteIsWrittenOnStatusRowWithLineEnd) {
  Load(NumberedLines(38));
  Draw();
  // Read before the shell runs, because the scroll moves this row from 24 to 23.
  const std::string rowAbove = Row(24);
  CommandShell(p);
  // Written over the status line from column 1; the line end on the bottom row moves the
  // screen up by one row.
  EXPECT_EQ(Row(24).substr(0, 28), "Type EXIT to return to KIVO ");
  EXPECT_EQ(Row(23), rowAbove);
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(sm.machine.video.cursorRow, 25);
  EXPECT_EQ(sm.machine.video.cursorColumn, 1);
  // The note carries the text attribute, not that of the status bar it replaces.
  EXPECT_EQ(Attr(24, 1), p.colors.textAttr);
  EXPECT_EQ(sm.shell.runs, 1);
}

// A failed start is not swallowed: the exception passes through CommandShell to its caller.
TEST_F(CommandShellScreenTest, ShellThatCannotStartEndsTheRun) {
  Load(NumberedLines(3));
  sm.shell.available = false;
  EXPECT_THROW(CommandShell(p), ScriptedFailure);
}

}  // namespace
}  // namespace kivo
