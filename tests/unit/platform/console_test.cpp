// Console and video services on the scripted video memory.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/scripted/scripted_machine.h"

namespace kivo {
namespace {

// Each test starts from its own ScriptedMachine, calls the console functions through m, then reads
// the outcome back from video memory with Row and Attr, from the cursor fields, or from
// sm.display, which records what reached the display. Rows and columns count from 1.
class ConsoleTest : public ::testing::Test {
 protected:
  std::string Row(int r) { return RowText(sm.machine.video, r); }
  uint8_t Attr(int r, int c) { return sm.machine.video.At(r, c).attr; }
  // Must stay declared before m, which binds to its machine member while the fixture is being
  // built.
  ScriptedMachine sm;
  Machine& m = sm.machine;
  const std::string message = "\\" + std::string(78, ' ') + "\\";
};

struct FormatCase {
  const char* name;
  std::string tmpl;
  std::vector<FormatValue> values;
  std::string want;
};

// The values go to FormatTemplate as a braced list, whose length is fixed when the code is
// compiled, so the vector's size picks the call. A case may carry at most three values; further
// ones would be dropped silently.
std::string Apply(const std::string& tmpl, const std::vector<FormatValue>& v) {
  switch (v.size()) {
    case 0:
      return FormatTemplate(tmpl, {});
    case 1:
      return FormatTemplate(tmpl, {v[0]});
    case 2:
      return FormatTemplate(tmpl, {v[0], v[1]});
    default:
      return FormatTemplate(tmpl, {v[0], v[1], v[2]});
  }
}

TEST(FormatTemplateTest, FieldsAsTheTemplateSays) {
  const std::string msg = "\\" + std::string(78, ' ') + "\\";
  const std::string hundred(100, 'x');
  // A number too wide for its field is printed whole behind "%", so 12345 in four places takes
  // six. A text field counts its backslashes: the one in the last case is four wide and cuts
  // "abcdef" to "abcd".
  const FormatCase cases[] = {
      {"LongMessageCut", msg, {FormatValue(hundred)}, std::string(80, 'x')},
      {"ShortMessagePadded", msg, {FormatValue("hello")}, "hello" + std::string(75, ' ')},
      {"NumberRightAligned", "Line #####:", {FormatValue(42)}, "Line    42:"},
      {"NegativeInsideField", "[####]", {FormatValue(-12)}, "[ -12]"},
      {"TooWideGetsPercent", "[####]", {FormatValue(12345)}, "[%12345]"},
      {"TwoNumbers",
       "Current line range marked:      ##### to #####",
       {FormatValue(7), FormatValue(46)},
       "Current line range marked:          7 to    46"},
      {"StopsAtFieldWithoutValue", "a ## b ## c", {FormatValue(1)}, "a  1 b "},
      {"TextAfterLastField", "x \\  \\ tail", {FormatValue("abcdef")}, "x abcd tail"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(Apply(c.tmpl, c.values), c.want) << c.name;
}

TEST(DecimalTextTest, DigitsAndSignAtTheEnds) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {32767, "32767"},
      {-32768, "-32768"},
      {100000, "100000"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& [n, want] : cases) EXPECT_EQ(DecimalText(n), want);
  // The lowest value needs eleven characters with its sign, so eleven places just hold it and ten
  // bring out the "%" form.
  EXPECT_EQ(FormatTemplate("###########", {FormatValue(INT32_MIN)}), "-2147483648");
  EXPECT_EQ(FormatTemplate("##########", {FormatValue(INT32_MIN)}), "%-2147483648");
}

// Only the template's own newlines end a line. The newline and the \1 inside the insert take up a
// cell each, which is why the nine characters on row 4 leave the cursor in column 10.
TEST_F(ConsoleTest, PrintLinesEndsLinesAtNewlinesAndPrintsTheInsertAsItIs) {
  ClearScreen(m);
  PrintLines(m, "one \1!\n\nthree\n\1 tail", "a\nb\1");
  EXPECT_EQ(Row(1).substr(0, 10), "one a\nb\1! ");
  EXPECT_EQ(Row(2), std::string(80, ' '));
  EXPECT_EQ(Row(3).substr(0, 6), "three ");
  EXPECT_EQ(Row(4).substr(0, 10), "a\nb\1 tail ");
  EXPECT_EQ(m.video.cursorRow, 4);  // the text after the last newline leaves the line open
  EXPECT_EQ(m.video.cursorColumn, 10);
  EXPECT_EQ(sm.display.consoleOutput, "one a\nb\1!\n\nthree\na\nb\1 tail");
}

TEST_F(ConsoleTest, PrintTextEndsLinesAndScrollsFromTheLastRow) {
  SetColors(m, 15, 1);
  ClearScreen(m);
  // Row 25 is reached after 24 line ends; the 25th line end scrolls once, so "row 1" is lost and
  // each remaining line sits one row higher.
  for (int i = 1; i <= 25; ++i) PrintText(m, "row " + std::to_string(i), true);
  EXPECT_EQ(Row(1).substr(0, 5), "row 2");
  EXPECT_EQ(Row(24).substr(0, 6), "row 25");
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Attr(25, 1), 31);  // the new row in the current colours
  EXPECT_EQ(m.video.cursorRow, 25);
}

// The wrap waits for a character that needs it. Wrapping as soon as column 80 is filled would
// scroll a full bottom row away.
TEST_F(ConsoleTest, TextStoppingAtColumn80DoesNotScroll) {
  ClearScreen(m);
  MoveCursor(m, 25, 1);
  PrintText(m, std::string(80, 'z'), false);
  EXPECT_EQ(Row(25), std::string(80, 'z'));
  EXPECT_EQ(Row(24), std::string(80, ' '));
  PrintText(m, "y", false);  // the next character wraps and scrolls
  EXPECT_EQ(Row(24), std::string(80, 'z'));
  EXPECT_EQ(Row(25).substr(0, 2), "y ");
}

TEST_F(ConsoleTest, ClearToLineEndUsesTheAttributeUnderTheCursor) {
  SetColors(m, 15, 0);
  ClearScreen(m);
  PrintText(m, "abcdef", false);
  WriteCells(m, "Q", 1, 3, 0x4E, 0, 1);
  MoveCursor(m, 1, 3);
  // These colours would give attribute 112. Finding 0x4E up to column 80 shows that the fill comes
  // from the cell at the cursor and not from the current colours.
  SetColors(m, 0, 7);
  ClearToLineEnd(m);
  EXPECT_EQ(Row(1), "ab" + std::string(78, ' '));
  EXPECT_EQ(Attr(1, 3), 0x4E);
  EXPECT_EQ(Attr(1, 80), 0x4E);
  EXPECT_EQ(Attr(1, 2), 15);
  EXPECT_EQ(m.video.cursorColumn, 3);
}

TEST_F(ConsoleTest, WriteCellsWrapsToTheNextRowAndLeavesTheCursor) {
  ClearScreen(m);
  MoveCursor(m, 10, 10);
  // Columns 75 to 80 hold six characters, so "6789" goes on at column 1 of row 4. Column 5 there
  // keeps the attribute 7 of the cleared screen.
  WriteCells(m, "0123456789", 3, 75, 0x1F, 0, 1);
  EXPECT_EQ(Row(3).substr(74), "012345");
  EXPECT_EQ(Row(4).substr(0, 5), "6789 ");
  EXPECT_EQ(Attr(4, 4), 0x1F);
  EXPECT_EQ(Attr(4, 5), 7);
  EXPECT_EQ(m.video.cursorRow, 10);
  // The write counter shows that an empty text touches no cell at all, which comparing the
  // contents could not tell.
  uint32_t writes = m.video.writes;
  WriteCells(m, "", 5, 5, 0x1F, 0, 1);
  EXPECT_EQ(m.video.writes, writes);
}

TEST_F(ConsoleTest, FillAttributesKeepsCharacters) {
  ClearScreen(m);
  PrintText(m, "hello", false);
  // Both ends are included: columns 2 and 3 change, and their neighbours 1 and 4 keep attribute 7.
  FillAttributes(m, 1, 2, 1, 3, 0x70, 0, 0);
  EXPECT_EQ(Row(1).substr(0, 5), "hello");
  EXPECT_EQ(Attr(1, 1), 7);
  EXPECT_EQ(Attr(1, 2), 0x70);
  EXPECT_EQ(Attr(1, 3), 0x70);
  EXPECT_EQ(Attr(1, 4), 7);
}

TEST_F(ConsoleTest, ReadCellGivesCharacterOrAttribute) {
  WriteCells(m, "K", 2, 2, 0x3E, 0, 1);
  EXPECT_EQ(ReadCell(m, 2, 2, 0), 'K');
  EXPECT_EQ(ReadCell(m, 2, 2, 1), 0x3E);
}

// The low four foreground bits stay, the low three background bits move up by four, and foreground
// 16-31 sets the blink bit 128: 31 on 1 gives 15 + 16 + 128 = 159. Bit 7 has to be merged, not
// added, since both colours can ask for it.
TEST_F(ConsoleTest, AttributeRule) {
  EXPECT_EQ(AttributeOf(15, 1), 31);
  EXPECT_EQ(AttributeOf(14, 3), 62);
  EXPECT_EQ(AttributeOf(0, 7), 112);
  EXPECT_EQ(AttributeOf(31, 1), 159);
  EXPECT_EQ(AttributeOf(15, 9), 0x9F);  // background 8-15 also sets bit 7
  EXPECT_EQ(AttributeOf(31, 9), 0x9F);  // and blink with it stays within a byte
}

TEST_F(ConsoleTest, ScreenRowsFollowTheAdapter) {
  SetScreenRows(m, 50);
  EXPECT_EQ(m.video.rows, 50);
  SetScreenRows(m, 50);  // no change
  // One entry after two calls: asking for the rows already set does not reach the display.
  EXPECT_EQ(sm.display.rowChanges, std::vector<int>{50});
  SetScreenRows(m, 25);
  sm.display.vga = false;
  EXPECT_THROW(SetScreenRows(m, 50), ScriptedFailure);
  // The failed call must leave the row count as it was.
  EXPECT_EQ(m.video.rows, 25);
}

TEST_F(ConsoleTest, PrintedTextReachesTheConsoleOutput) {
  PrintText(m, "usage", true);
  PrintText(m, "more", false);
  EXPECT_EQ(sm.display.consoleOutput, "usage\nmore");
}

}  // namespace
}  // namespace kivo
