// DOS's line input, fed in pieces of every size: a CR at the end of a piece still pairs with
// the LF that starts the next one.
#include "platform/line_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kivo {
namespace {

// Splits a whole file through LineInput, handing over at most piece bytes per refill. The callback
// appends to what is pending and returns false once nothing is left.
std::vector<std::string> Lines(const std::string& file, size_t piece) {
  LineInput input;
  size_t given = 0;
  auto more = [&](std::string& pending) {
    // The minimum keeps given within the file, as append throws for a start past the end. With
    // piece at least 1, n is 0 only at the end.
    const size_t n = std::min(piece, file.size() - given);
    pending.append(file, given, n);
    given += n;
    return n != 0;
  };
  std::vector<std::string> lines;
  std::string line;
  while (input.Next(line, more)) lines.push_back(line);
  EXPECT_FALSE(input.Next(line, more)) << "the end stays the end";
  return lines;
}

struct LineCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;
};

class LineInputTest : public ::testing::TestWithParam<LineCase> {};

// Pieces of one byte part every CR from its LF; 4096 makes the 10000-character line span several
// refills.
TEST_P(LineInputTest, SameLinesWhateverThePieces) {
  const LineCase& c = GetParam();
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}})
    EXPECT_EQ(Lines(c.file, piece), c.lines) << "pieces of " << piece;
}

// A line end at the very end opens no further line, while text without one still counts as a line.
// The split literals keep "c" and "a" out of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Ends, LineInputTest,
    ::testing::Values(LineCase{"Empty", "", {}},
                      LineCase{"EveryLineEnd", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                      LineCase{"EmptyLines", "\r\n\n\r\r\n", {"", "", "", ""}},
                      LineCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                      LineCase{"CtrlZEndsTheText",
                               "a\r\nb\x1a"
                               "c\r\nd",
                               {"a", "b"}},
                      LineCase{"CtrlZAtTheStart",
                               "\x1a"
                               "a",
                               {}},
                      LineCase{
                          "LongLine", std::string(10000, 'x') + "\n", {std::string(10000, 'x')}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kivo
