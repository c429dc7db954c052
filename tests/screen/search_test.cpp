// Text search on the scripted machine: the prompt, the found state and view it sets, search
// again, the not-found message, and matches at and across the 6,000-byte read boundaries.
#include "commands/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

constexpr uint8_t kBarAttr = 0x1F;
constexpr uint8_t kCaretAttr = 0x71;
const std::string kEnter = "\r";
const std::string kEsc = "\x1b";

class SearchTest : public ViewerTest {
 protected:
  // The prompt as the command loop runs it, answered with text and Enter.
  void Search(const std::string& text) {
    sm.keyboard.Type(text).Key(kEnter);
    SearchPrompt(p);
  }
  // The view and found state in one value, for comparing before and after.
  std::vector<int32_t> State() const {
    const ViewState& v = p.view;
    return {v.topLine, v.leftColumn, v.foundLine, v.foundColumn, v.foundPosition};
  }
};

TEST_F(SearchTest, PromptShowsQuestionAndFieldOnStatusRow) {
  Load(NumberedLines(30));
  Draw();
  sm.keyboard.idleLimit = 20;
  sm.keyboard.Type("abc");
  EXPECT_THROW(SearchPrompt(p), ScriptExhausted);  // the field is still open
  EXPECT_EQ(Row(25), Padded("Search for what character string? abc"));
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(Attr(25, column), column == 38 ? kCaretAttr : kBarAttr) << column;
}

TEST_F(SearchTest, LowerCaseTextFindsEveryCase) {
  Load({"first line", "xx HeLLo yy", "hello there", "  HELLO", "last"});
  Search("hello");
  EXPECT_EQ(p.searchText, "HELLO");
  struct Expected {
    int16_t line, column;
  };
  const Expected matches[] = {{2, 4}, {3, 1}, {4, 3}};
  for (const Expected& e : matches) {
    EXPECT_EQ(p.view.foundLine, e.line);
    EXPECT_EQ(p.view.foundColumn, e.column);
    EXPECT_EQ(p.view.topLine, e.line);
    EXPECT_EQ(p.view.leftColumn, 1);
    EXPECT_EQ(p.view.foundPosition, p.lineTable(e.line - 1) + 1 + e.column);
    SearchAgain(p);
  }
  EXPECT_EQ(sm.display.beeps, 1);  // the fourth search found nothing
  EXPECT_EQ(p.view.topLine, 4);
}

TEST_F(SearchTest, FoundMatchIsShownByTheRedraw) {
  Load({"one", "two", "three abc four", "five"});
  Search("ABC");
  Draw();
  EXPECT_EQ(Row(2).substr(0, 14), "three abc four");
  for (int column = 1; column <= 14; ++column)
    EXPECT_EQ(Attr(2, column), column >= 7 && column <= 9 ? p.colors.foundAttr : p.colors.textAttr)
        << column;
}

struct ColumnCase {
  int prefix;  // characters before the match in its line
  std::string text;
  int16_t foundColumn;
  int16_t leftColumn;
};

class SearchColumnTest : public SearchTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(SearchColumnTest, LeftColumnBringsWholeMatchInSight) {
  const ColumnCase& c = GetParam();
  Load({"nothing here", std::string(static_cast<size_t>(c.prefix), '.') + c.text + "..."});
  Search(c.text);
  EXPECT_EQ(p.view.foundLine, 2);
  EXPECT_EQ(p.view.foundColumn, c.foundColumn);
  EXPECT_EQ(p.view.leftColumn, c.leftColumn);
}

INSTANTIATE_TEST_SUITE_P(Columns, SearchColumnTest,
                         ::testing::Values(ColumnCase{0, "abcde", 1, 1},
                                           ColumnCase{75, "abcde", 76, 1},  // ends in column 80
                                           ColumnCase{76, "abcde", 77, 2},
                                           ColumnCase{99, "abcde", 100, 25},
                                           ColumnCase{300, "x y", 301, 224}));

TEST_F(SearchTest, TwoMatchesOnOneLineFoundInTurn) {
  Load({"zero", "abc and abc again"});
  Search("abc");
  EXPECT_EQ(p.view.foundLine, 2);
  EXPECT_EQ(p.view.foundColumn, 1);
  SearchAgain(p);
  EXPECT_EQ(p.view.foundLine, 2);
  EXPECT_EQ(p.view.foundColumn, 9);
}

TEST_F(SearchTest, OverlappingMatchesFoundOneAfterTheOther) {
  Load({"aaaa"});
  Search("aa");
  std::vector<int16_t> columns;
  for (int i = 0; i < 3; ++i) {
    columns.push_back(p.view.foundColumn);
    SearchAgain(p);
  }
  EXPECT_EQ(columns, (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(sm.display.beeps, 1);
}

TEST_F(SearchTest, SearchAgainAfterLastMatchShowsMessageAndKeepsView) {
  Load(NumberedLines(40));
  Search("line 3");  // line 3, then lines 30 to 39
  SearchAgain(p);
  for (int i = 0; i < 9; ++i) SearchAgain(p);
  ASSERT_EQ(p.view.foundLine, 39);
  p.view.leftColumn = 4;  // moved by hand since
  const std::vector<int32_t> before = State();

  sm.keyboard.idleLimit = 50;  // end the script during the 2-second wait, to see the message
  EXPECT_THROW(SearchAgain(p), ScriptExhausted);
  EXPECT_EQ(Row(25), Padded("String \"LINE 3\" not found"));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(Attr(25, column), kBarAttr) << column;
  EXPECT_EQ(sm.display.beeps, 1);
  EXPECT_EQ(State(), before);
}

TEST_F(SearchTest, NotFoundMessageLastsTwoSecondsThenBlanksStatusRow) {
  Load(NumberedLines(5));
  Draw();
  const double start = sm.clock.now;
  Search("missing");
  EXPECT_NEAR(sm.clock.now - start, 2.0, 0.1);
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(Attr(25, 1), kBarAttr);
  EXPECT_EQ(Attr(25, 80), kBarAttr);
  EXPECT_EQ(sm.machine.video.fg, p.colors.textColors.fg);
  EXPECT_EQ(sm.machine.video.bg, p.colors.textColors.bg);
  // A failed new search leaves the position at the document's start and line 1.
  EXPECT_EQ(p.view.foundPosition, p.view.documentBase + 1);
  EXPECT_EQ(p.view.foundLine, 1);
  EXPECT_EQ(p.view.topLine, 1);
}

TEST_F(SearchTest, KeyEndsNotFoundMessageEarly) {
  Load(NumberedLines(5));
  const double start = sm.clock.now;
  sm.keyboard.Type("zz").Key(kEnter).Pause(0.5).Key("q");
  SearchPrompt(p);
  EXPECT_NEAR(sm.clock.now - start, 0.5, 0.1);
  EXPECT_TRUE(sm.keyboard.Empty());
}

class SearchEmptyAnswerTest : public SearchTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(SearchEmptyAnswerTest, SearchesNothingAndKeepsFoundState) {
  Load(NumberedLines(5));
  Search("line 4");
  p.view.topLine = 2;
  const std::vector<int32_t> before = State();
  const int reads = sm.dos.readCalls;
  sm.keyboard.Type(GetParam());
  SearchPrompt(p);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(p.searchText, "LINE 4");
  EXPECT_EQ(sm.dos.readCalls, reads);
}

// Esc, Enter at once, Esc after typing, Enter on blanks.
INSTANTIATE_TEST_SUITE_P(Answers, SearchEmptyAnswerTest,
                         ::testing::Values("\x1b", "\r", "abc\x1b", "   \r"));

TEST_F(SearchTest, SearchAgainWithoutSearchTextDoesNothing) {
  Load(NumberedLines(5));
  p.view.topLine = 2;
  const std::vector<int32_t> before = State();
  const int reads = sm.dos.readCalls;
  SearchAgain(p);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(sm.dos.readCalls, reads);
  EXPECT_EQ(sm.display.beeps, 0);
}

TEST_F(SearchTest, CommandLoopRunsPromptAndSearchAgain) {
  Load({"a", "b needle", "c", "needle d"});
  sm.keyboard.Key("/").Type("needle").Key(kEnter).Press(kKeyF3).Key(kEsc);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(p.view.foundLine, 4);
  EXPECT_EQ(p.view.topLine, 4);
  EXPECT_EQ(Row(2).substr(0, 8), "needle d");
}

// Lines of 98 characters (100 bytes with CR LF), then a line holding the match after prefix
// characters: the match starts at byte 5901 + prefix of the document text, so prefixes around
// 99 put it across the end of the first 6,000-byte read.
class SearchBoundaryTest : public SearchTest, public ::testing::WithParamInterface<int> {};

TEST_P(SearchBoundaryTest, MatchAcrossReadBoundaryIsFound) {
  const int prefix = GetParam();
  std::vector<std::string> lines(59, std::string(98, '-'));
  lines.push_back(std::string(static_cast<size_t>(prefix), '-') + "needle" + "--");
  lines.push_back("needle");
  Load(lines);
  Search("needle");
  EXPECT_EQ(p.view.foundLine, 60);
  EXPECT_EQ(p.view.foundColumn, prefix + 1);
  EXPECT_EQ(p.view.foundPosition, p.view.documentBase + 5901 + prefix);
  SearchAgain(p);
  EXPECT_EQ(p.view.foundLine, 61);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, SearchBoundaryTest, ::testing::Values(92, 94, 97, 98, 99, 100));

class SearchLongLineTest : public SearchTest, public ::testing::WithParamInterface<int> {};

// A line longer than a read holds no carriage return for 6,000 bytes: it is searched whole
// and the next read overlaps it, so a match across the end of a read is not missed.
TEST_P(SearchLongLineTest, MatchInLineWithoutCarriageReturnIsFound) {
  const int column = GetParam();
  std::string line(20000, '.');
  line.replace(static_cast<size_t>(column - 1), 6, "needle");
  Load({line, "after"});
  Search("needle");
  EXPECT_EQ(p.view.foundLine, 1);
  EXPECT_EQ(p.view.foundColumn, column);
  EXPECT_EQ(p.view.leftColumn, column + 6 - 80);
}

INSTANTIATE_TEST_SUITE_P(Columns, SearchLongLineTest,
                         ::testing::Values(100, 5995, 5996, 5998, 6000, 6001, 11990, 17985, 19995));

TEST_F(SearchTest, LongLineWithoutMatchEndsWithMessage) {
  Load({std::string(20000, '.'), std::string(13000, ','), "end"});
  const int64_t before = sm.dos.bytesRead;
  Search("needle");
  EXPECT_EQ(sm.display.beeps, 1);
  EXPECT_EQ(p.view.topLine, 1);
  // The reads overlap a little (the text's length less one byte per read, and the part
  // behind a cut); nothing is read over and over.
  EXPECT_LT(sm.dos.bytesRead - before, 33100 + 6000);
  Search("end");
  EXPECT_EQ(p.view.foundLine, 3);
}

// A crafted line table with entries at the 32-bit ends: the column is the low 16 bits of the
// wrapped 32-bit difference, with no overflow along the way.
TEST_F(SearchTest, ColumnArithmeticWrapsOnATableAtThe32BitEnds) {
  Load({"abc FIND here"});
  p.lineTable(0) = INT32_MIN;
  p.lineTable(1) = INT32_MAX;
  Search("find");
  const int32_t position = p.view.documentBase + 5;
  EXPECT_EQ(p.view.foundPosition, position);
  EXPECT_EQ(p.view.foundLine, 1);
  // position - INT32_MIN - 1 in 32 bits; INT32_MIN has no low 16 bits.
  EXPECT_EQ(p.view.foundColumn, static_cast<int16_t>(static_cast<uint16_t>(position - 1)));
  p.lineTable(0) = INT32_MAX;
  Search("find");
  EXPECT_EQ(p.view.foundColumn,
            static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(position) -
                                                       static_cast<uint32_t>(INT32_MAX) - 1u)));
}

}  // namespace
}  // namespace kivo
