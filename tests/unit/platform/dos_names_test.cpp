// Names matched against search patterns as DOS's directory search compares them.
#include "platform/dos_names.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

const PatternCase kPatternCases[] = {
    {"*.*", "README.TXT", true},
    {"*.*", "MAKEFILE", true},
    {"*", "MAKEFILE", true},
    {"*", "README.TXT", false},  // "*" leaves the extension blank
    {"*.TXT", "readme.txt", true},
    {"*.TXT", "README.TX", false},
    {"*.T?T", "A.TET", true},
    {"*.TX?", "A.TX", true},  // "?" matches the blank of a short extension
    {"A*.TXT", "ABC.TXT", true},
    {"A*B.TXT", "AXYZ.TXT", true},  // what follows "*" in its part is not looked at
    {"A*.TXT", "BA.TXT", false},
    {"????.DOC", "ABC.DOC", true},
    {"????.DOC", "ABCDE.DOC", false},
    {"README.TXT", "README.TXT", true},
    {"VERYLONGNAME.TEXT", "VERYLONG.TEX", true},  // both in their 8.3 cut
    {"NOTES.", "NOTES", true},
    {"NOTES", "NOTES.TXT", false},
};

class DosPatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(DosPatterns, MatchInTheElevenCharacterForm) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DosPatterns, ::testing::ValuesIn(kPatternCases));

}  // namespace
}  // namespace kivo
