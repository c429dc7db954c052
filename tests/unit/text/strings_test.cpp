// RINSTR and the in-place string operations: positions found, bytes moved, lengths kept.
#include "text/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

struct RinstrCase {
  const char* text;
  const char* pattern;
  int16_t expected;
};

const RinstrCase kRinstrCases[] = {
    {"C:\\UTIL\\KIVO.EXE", "\\", 8},
    {"C:\\DOS\\X", "\\", 7},  // backslashes at 3 and 7
    {"C:\\DOS\\X", "/", 0},
    {"xabxab", "ab", 5},  // occurrences at 2 and 5
    {"aaa", "aa", 2},     // the last overlapping occurrence
    {"abc", "", 4},       // an empty pattern: length + 1
    {"", "", 0},
    {"", "a", 0},
    {"ab", "abc", 0},  // pattern longer than the text
    {"abc", "abc", 1},
    {"line\r\nline\r\n", "\r", 11},
};

class RinstrTest : public ::testing::TestWithParam<RinstrCase> {};

TEST_P(RinstrTest, FindsTheLastOccurrence) {
  const RinstrCase& c = GetParam();
  int16_t result = -99;
  RINSTR(c.text, c.pattern, result);
  EXPECT_EQ(result, c.expected) << '"' << c.text << "\" / \"" << c.pattern << '"';
}

INSTANTIATE_TEST_SUITE_P(Cases, RinstrTest, ::testing::ValuesIn(kRinstrCases));

TEST(RinstrTest, LeavesItsArgumentsAlone) {
  std::string text = "a\\b\\c";
  std::string pattern = "\\c";
  int16_t result = 0;
  RINSTR(text, pattern, result);
  EXPECT_EQ(result, 4);
  EXPECT_EQ(text, "a\\b\\c");
  EXPECT_EQ(pattern, "\\c");
}

TEST(ReverseTextTest, ExchangesAroundTheMiddle) {
  for (auto [before, after] : {std::pair{"12345", "54321"}, std::pair{"1234", "4321"},
                               std::pair{"1", "1"}, std::pair{"", ""}}) {
    std::string s = before;
    ReverseText(s);
    EXPECT_EQ(s, after);
  }
}

struct EditCase {
  const char* before;
  int16_t position;
  const char* deleted;   // after DeleteCharAt
  const char* inserted;  // after InsertSpaceAt
};

const EditCase kEditCases[] = {
    {"abcde", 1, "bcde ", " abcd"},
    {"abcde", 3, "abde ", "ab cd"},
    {"abcde", 5, "abcd ", "abcd "},  // the last position becomes a blank
    {"x", 1, " ", " "},
    {"abcde", 0, "abcde", "abcde"},   // nothing at position 0
    {"abcde", 6, "abcde", "abcde"},   // nor beyond the length
    {"abcde", -1, "abcde", "abcde"},  // a negative position counts as too large
    {"abcde", -32768, "abcde", "abcde"},
    {"", 1, "", ""},
};

class InPlaceEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(InPlaceEditTest, MovesBytesAndKeepsTheLength) {
  const EditCase& c = GetParam();
  std::string s = c.before;
  DeleteCharAt(s, c.position);
  EXPECT_EQ(s, c.deleted);
  s = c.before;
  InsertSpaceAt(s, c.position);
  EXPECT_EQ(s, c.inserted);
}

INSTANTIATE_TEST_SUITE_P(Cases, InPlaceEditTest, ::testing::ValuesIn(kEditCases));

}  // namespace
}  // namespace kivo
