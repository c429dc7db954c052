// The line table a file viewer builds for a file: where each line starts, how long it is and
// what ends it, for every kind of line end, the edges of a file and the limits.
#include "document/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/scripted/scripted_machine.h"
#include "program/line_geometry.h"

namespace kivo {
namespace {

// A file on the scripted machine, opened as file 1 and scanned.
struct Scanned {
  explicit Scanned(std::string bytes) {
    sm.dos.AddFile("C:\\F.TXT", std::move(bytes));
    p->documentFile = sm.dos.Open("C:\\F.TXT", FileMode::Binary);
    scan = ScanLineTable(*p);
  }
  // Each line as the geometry puts it: its text, then "|" and the bytes of its line end that
  // lie before the end of the text.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string file = sm.dos.FileBytes("C:\\F.TXT");
    for (int i = 1; i <= p->view.lineCount; ++i) {
      const size_t start = static_cast<size_t>(LineStart(*p, i) - 1);
      const size_t endFrom = start + static_cast<size_t>(LineLength(*p, i));
      const size_t endTo = static_cast<size_t>(std::min<int64_t>(LineEnd(*p, i), p->textEnd - 1));
      lines.push_back(file.substr(start, endFrom - start) + "|" +
                      file.substr(endFrom, endTo - endFrom));
    }
    return lines;
  }
  ScriptedMachine sm;
  std::unique_ptr<Program> p = std::make_unique<Program>(sm.machine);
  LineScan scan;
};

struct ScanCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // text "|" line end, up to where the text ends
  int32_t longest;
};

const ScanCase kScanCases[] = {
    {"CrLf", "one\r\ntwo\r\n", {"one|\r\n", "two|\r\n"}, 3},
    {"Lf", "unix one\nunix two\n", {"unix one|\n", "unix two|\n"}, 8},
    {"Cr", "mac\rold\r", {"mac|\r", "old|\r"}, 3},
    {"Mixed", "a\r\nbb\nccc\rdddd", {"a|\r\n", "bb|\n", "ccc|\r", "dddd|"}, 4},
    {"NoEndOnTheLastLine", "last no end", {"last no end|"}, 11},
    {"EmptyLines", "\n\r\n\r\n", {"|\n", "|\r\n", "|\r\n"}, 0},
    {"CrThenLfAcrossNothing", "x\r", {"x|\r"}, 1},
    {"CtrlZEndsTheText", "text\r\n\x1ajunk\r\nmore", {"text|\r\n"}, 4},
    {"CtrlZInALine",
     "half\x1a"
     "end",
     {"half|"},
     4},
    {"CtrlZAfterACr", "x\r\x1a", {"x|\r"}, 1},
    {"EmptyFile", "", {"|"}, 0},
    {"OnlyCtrlZ", "\x1a", {"|"}, 0},
    {"ControlBytesAreText",
     std::string("a\0b\x07\x1b[2J", 8),
     {std::string("a\0b\x07\x1b[2J|", 9)},
     8},
};

class LineScanCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(LineScanCases, EveryLineWholeWithItsOwnEnd) {
  const ScanCase& c = GetParam();
  Scanned s(c.bytes);
  ASSERT_EQ(s.scan.result, LineScan::kDone);
  EXPECT_EQ(s.Lines(), c.lines);
  EXPECT_EQ(s.p->view.lineCount, static_cast<int16_t>(c.lines.size()));
  EXPECT_EQ(s.p->view.longestLine, c.longest);
  EXPECT_EQ(s.p->view.documentBase, 0);
  EXPECT_EQ(s.p->lineTable(0), -1);
}

INSTANTIATE_TEST_SUITE_P(Files, LineScanCases, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineScan, ReadsInChunksAndStopsAtTheFirstLineTooMany) {
  std::string lines;
  for (int i = 0; i < 16000; ++i) lines += "line\n";
  {
    Scanned full(lines);  // 16,000 lines end in LF: the last is the table's last
    EXPECT_EQ(full.scan.result, LineScan::kDone);
    EXPECT_EQ(full.p->view.lineCount, 16000);
    EXPECT_GT(full.sm.dos.readCalls, 13);  // 80,000 bytes in reads of 6,000
  }
  for (const std::string& more : {std::string("x"), std::string("\n"), std::string("\r\n")}) {
    Scanned over(lines + more + std::string(1000000, 'y'));
    EXPECT_EQ(over.scan.result, LineScan::kTooManyLines) << more.size();
    EXPECT_LT(over.sm.dos.bytesRead, 90000);  // the megabyte behind it is not read
  }
}

TEST(LineScan, ALineOf32767CharactersIsTheLongest) {
  Scanned longest(std::string(32767, 'w') + "\nshort\n");
  EXPECT_EQ(longest.scan.result, LineScan::kDone);
  EXPECT_EQ(longest.p->view.longestLine, 32767);
  Scanned tooLong("short\n" + std::string(32768, 'w'));
  EXPECT_EQ(tooLong.scan.result, LineScan::kLineTooLong);
}

TEST(LineScan, TabsAreSeen) {
  EXPECT_FALSE(Scanned("no tab\n").scan.sawTab);
  EXPECT_TRUE(Scanned("a\tb\n").scan.sawTab);
}

}  // namespace
}  // namespace kivo
