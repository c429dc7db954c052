// An MZ executable laid out like the delivered copy: 83,948 bytes, a 62-byte logo block and
// a 38-line document, checked through the loader's LineTable arithmetic.
#include <gtest/gtest.h>

#include "document/attached_document.h"
#include "startup/startup.h"
#include "support/viewer_fixture.h"
#include "viewer/draw_screen.h"

namespace kivo {
namespace {

std::vector<std::string> ThirtyEightLines() {
  std::vector<std::string> lines;
  lines.push_back("");                    // ends at text offset 1
  lines.push_back("KIVO");                // 7
  lines.push_back(std::string(73, 'a'));  // 82
  lines.push_back(std::string(76, 'L'));  // the longest line
  for (int i = 0; i < 32; ++i) lines.push_back(std::string(32, static_cast<char>('b' + i % 20)));
  lines.push_back(std::string(36, 'c'));
  lines.push_back(std::string(47, 'z'));  // line 38, its line feed the last byte
  return lines;
}

std::string WorkedExampleExecutable() {
  std::string image(82384, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[2] = static_cast<char>(464 & 0xFF);
  image[3] = static_cast<char>(464 >> 8);
  image[4] = static_cast<char>(161);
  std::vector<uint8_t> bitmap(16, 0x3C);
  std::string logo =
      BuildLogoBlock(" \xDD\xDE\xE0 ", {{221, bitmap}, {222, bitmap}, {224, bitmap}});
  return image + logo + BuildDocumentBlock(ThirtyEightLines());
}

class WorkedExampleTest : public ViewerTest {};

TEST_F(WorkedExampleTest, LoadsTheLineTableAtTheDocumentBase) {
  std::string exe = WorkedExampleExecutable();
  ASSERT_EQ(exe.size(), 83948u);
  sm.dos.AddFile(kTestProgramPath, exe);
  sm.dos.SetProgramPath(kTestProgramPath);
  InitializeProgram(p);
  ASSERT_TRUE(LoadDocumentBlock(p, kTestTitleSlot, kTestDateSlot));
  EXPECT_EQ(p.view.lineCount, 38);
  EXPECT_EQ(p.view.longestLine, 76);
  EXPECT_EQ(p.view.documentBase, 82612);
  EXPECT_EQ(p.lineTable(0), 82611);
  EXPECT_EQ(p.lineTable(1), 82613);
  EXPECT_EQ(p.lineTable(2), 82612 + 7);
  EXPECT_EQ(p.lineTable(3), 82612 + 82);
  EXPECT_EQ(p.lineTable(37), 83898);
  EXPECT_EQ(p.lineTable(38), 83947);
  EXPECT_EQ(p.lineTable(38) - p.lineTable(37) - 2, 47);
  EXPECT_EQ(p.documentTitle, "Test Document");

  p.view.topLine = 1;
  DrawScreen(p);
  EXPECT_EQ(Row(2), std::string(80, ' '));  // line 1 is empty
  EXPECT_EQ(Row(3).substr(0, 5), "KIVO ");
  p.view.topLine = 38;
  DrawScreen(p);
  EXPECT_EQ(Row(2), std::string(47, 'z') + std::string(33, ' '));
}

}  // namespace
}  // namespace kivo
