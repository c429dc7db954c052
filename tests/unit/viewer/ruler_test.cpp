// The ruler line for a left column, against rulers drawn by hand (- for code 209, + for 216).
#include "viewer/ruler.h"

#include <gtest/gtest.h>

#include "platform/scripted/scripted_machine.h"
#include "program/program.h"

namespace kivo {
namespace {

// Compares built ruler lines with drawn ones, after turning the two code page characters into
// ASCII. The template has to be built once before a line is made from it, and the left column set
// in between selects which 80 columns the line covers. The cast to unsigned char matters where
// char is signed, since code 209 would otherwise compare as -47.
std::string Readable(const std::string& ruler) {
  std::string out;
  for (char c : ruler) {
    unsigned char u = static_cast<unsigned char>(c);
    out += u == 209 ? '-' : u == 216 ? '+' : c;
  }
  return out;
}

struct RulerCase {
  int16_t leftColumn;
  const char* ruler;
};

class RulerTest : public ::testing::TestWithParam<RulerCase> {};

TEST_P(RulerTest, MatchesTheDrawnRuler) {
  ScriptedMachine sm;
  Program p(sm.machine);
  BuildRulerTemplate(p);
  ASSERT_EQ(p.rulerTemplate.size(), 89u);
  p.view.leftColumn = GetParam().leftColumn;
  BuildRulerLine(p);
  EXPECT_EQ(Readable(p.rulerLine), GetParam().ruler);
  EXPECT_EQ(p.view.rulerColumn, GetParam().leftColumn);
}

// A number appears only where it fits whole with its point. From column 10 the line ends at column
// 89, so the 9 of 9.0 is left out; from column 99 the cut-off 10 shows as "-" before ".0".
INSTANTIATE_TEST_SUITE_P(
    LeftColumns, RulerTest,
    ::testing::Values(
        RulerCase{
            1, "----+---1.0---+---2.0---+---3.0---+---4.0---+---5.0---+---6.0---+---7.0---+---8."},
        RulerCase{
            2, "---+---1.0---+---2.0---+---3.0---+---4.0---+---5.0---+---6.0---+---7.0---+---8.0"},
        RulerCase{
            10, ".0---+---2.0---+---3.0---+---4.0---+---5.0---+---6.0---+---7.0---+---8.0---+----"},
        RulerCase{
            11, "----+---2.0---+---3.0---+---4.0---+---5.0---+---6.0---+---7.0---+---8.0---+---9."},
        RulerCase{
            99, "-.0---+--11.0---+--12.0---+--13.0---+--14.0---+--15.0---+--16.0---+--17.0---+---"},
        RulerCase{
            101,
            "----+--11.0---+--12.0---+--13.0---+--14.0---+--15.0---+--16.0---+--17.0---+--18."}));

// The last column would be 32767 + 79 = 32846, more than an int16_t holds, yet the width must not
// change.
TEST(RulerTest, WidestLeftColumnStaysEightyWide) {
  ScriptedMachine sm;
  Program p(sm.machine);
  BuildRulerTemplate(p);
  p.view.leftColumn = INT16_MAX;
  BuildRulerLine(p);
  EXPECT_EQ(p.rulerLine.size(), 80u);
}

}  // namespace
}  // namespace kivo
