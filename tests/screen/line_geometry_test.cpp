// One line geometry for every file 1: for attached documents (and files whose lines all end
// in CR LF) exactly the numbers of entry + 2; for files with mixed line ends, every line
// drawn, found and copied whole.
#include "program/line_geometry.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/copy.h"
#include "commands/search.h"
#include "support/viewer_fixture.h"
#include "viewer/draw_screen.h"

namespace kivo {
namespace {

struct Fixture {
  const char* name;
  std::vector<std::string> lines;
};

std::vector<Fixture> AttachedFixtures() {
  std::vector<std::string> long16000;
  for (int i = 1; i <= 16000; ++i)
    long16000.push_back(std::string(static_cast<size_t>(i % 90), 'x'));
  std::vector<std::string> workedExample = {"", "KIVO", std::string(73, 'a'), std::string(76, 'L')};
  for (int i = 0; i < 32; ++i)
    workedExample.push_back(std::string(32, static_cast<char>('b' + i % 20)));
  workedExample.push_back(std::string(36, 'c'));
  workedExample.push_back(std::string(47, 'z'));
  return {
      {"Numbered", NumberedLines(40)},
      {"OneEmptyLine", {""}},
      {"EmptyLinesBetween", {"a", "", "", "b", ""}},
      {"WorkedExample", workedExample},
      {"LongestLine", {std::string(32767, 'w'), "after"}},
      {"SixteenThousand", long16000},
  };
}

class SeamOnAttachedDocuments : public ViewerTest, public ::testing::WithParamInterface<Fixture> {};

// The seam gives entry(i - 1) + 2, entry(i) - entry(i - 1) - 2 and entry(i) + 1 for every
// line of a document, and so does it for a file whose lines all end in CR LF.
TEST_P(SeamOnAttachedDocuments, GivesTheNumbersOfEntryPlusTwo) {
  const std::vector<std::string>& lines = GetParam().lines;
  std::string crlf;
  for (const std::string& line : lines) crlf += line + "\r\n";
  for (bool scanned : {false, true}) {
    SCOPED_TRACE(scanned ? "a CR LF file" : "the attached document");
    if (scanned)
      LoadFile(crlf);
    else
      Load(lines);
    ASSERT_EQ(p.view.lineCount, static_cast<int16_t>(lines.size()));
    for (int i = 1; i <= p.view.lineCount; ++i) {
      const int64_t before = p.lineTable(i - 1), entry = p.lineTable(i);
      ASSERT_EQ(LineStart(p, i), before + 2) << i;
      ASSERT_EQ(LineLength(p, i), entry - before - 2) << i;
      ASSERT_EQ(LineEnd(p, i), entry + 1) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SeamOnAttachedDocuments, ::testing::ValuesIn(AttachedFixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

// A generated file: lines of letters a to p and blanks, each but the empty ones holding a
// token "Q<n>Z" found nowhere else, ended at random by CR LF, LF or CR (never an LF right after
// a CR, which would be one CR LF); the last line may lack its end and a Ctrl-Z with bytes
// behind it may follow; in every third file one line is 32,767 long.
struct Generated {
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<std::string> ends;
  std::vector<int> tokenColumns;  // from 1; 0 for a line without a token
};

Generated Generate(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const char* const kEnds[] = {"\r\n", "\n", "\r"};
  Generated g;
  const int count = 20 + pick(40);
  for (int i = 1; i <= count; ++i) {
    std::string line;
    int column = 0;
    if (pick(6) != 0 || i == 7) {
      const std::string token = "Q" + std::to_string(i) + "Z";
      const int length = i == 7 && seed % 3 == 0 ? 32767 - 3 : pick(120);
      for (int k = 0; k < length; ++k)
        line += static_cast<char>(pick(5) == 0 ? ' ' : 'a' + pick(16));
      const size_t at = static_cast<size_t>(pick(static_cast<int>(line.size()) + 1));
      line.insert(at, token);
      column = static_cast<int>(at) + 1;
    }
    g.lines.push_back(line);
    g.tokenColumns.push_back(column);
    g.ends.push_back(i == count && pick(2) == 0 ? "" : kEnds[pick(3)]);
    // An empty last line needs its end to be a line; a CR and an LF that follows it are one
    // line end, so an empty line after a CR does not end in LF.
    if (line.empty() && g.ends.back().empty()) g.ends.back() = "\r\n";
    if (line.empty() && g.ends.back() == "\n" && !g.bytes.empty() && g.bytes.back() == '\r')
      g.ends.back() = "\r";
    g.bytes += line + g.ends.back();
  }
  if (pick(3) == 0)
    g.bytes +=
        "\x1a"
        "behind the end\r\nQ1Z\r\n";
  return g;
}

class MixedLineEnds : public ViewerTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(MixedLineEnds, EveryLineIsDrawnFoundAndCopiedWhole) {
  Generated g = Generate(GetParam());
  LoadFile(g.bytes);
  ASSERT_EQ(p.view.lineCount, static_cast<int16_t>(g.lines.size()));
  for (int i = 1; i <= p.view.lineCount; ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const std::string& line = g.lines[static_cast<size_t>(i - 1)];
    p.view.topLine = static_cast<int16_t>(i);
    p.view.leftColumn = 1;
    p.view.foundLine = 0;
    DrawScreen(p);
    std::string shown = line.substr(0, 80);
    shown.resize(80, ' ');
    ASSERT_EQ(Row(2), shown);

    const int column = g.tokenColumns[static_cast<size_t>(i - 1)];
    if (column != 0) {
      FindText(p, "Q" + std::to_string(i) + "Z", 1, "Y");
      ASSERT_EQ(p.view.foundLine, i);
      ASSERT_EQ(p.view.foundColumn, column);
    }

    CopyLines(p, static_cast<int16_t>(i), static_cast<int16_t>(i), "C:\\OUT.TXT", OpenMode::kOverwrite);
    ASSERT_EQ(sm.dos.FileBytes("C:\\OUT.TXT"), line + g.ends[static_cast<size_t>(i - 1)]);
  }
  // A text that stands only behind the Ctrl-Z, or nowhere, is not found.
  const int16_t foundLine = p.view.foundLine;
  FindText(p, "BEHIND THE END", 1, "Y");
  EXPECT_EQ(p.view.foundLine, foundLine);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MixedLineEnds, ::testing::Range(1u, 25u));

}  // namespace
}  // namespace kivo
