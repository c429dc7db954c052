// The logo block: glyphs loaded into the display, the logo string, the restore at exit.
#include "document/logo.h"

#include <gtest/gtest.h>

#include "startup/startup.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

// Every one of the 16 bytes is the same, so tests can tell loaded glyphs apart by a single value.
std::vector<uint8_t> Bitmap(uint8_t row) {
  return std::vector<uint8_t>(16, row);
}

class LogoTest : public ViewerTest {
 protected:
  // Must run before LoadIt: it puts the block into an executable and makes that file the running
  // program, which is where the loader looks for it.
  void Install(const std::string& logoBlock) {
    sm.dos.AddFile(kTestProgramPath, BuildExecutable({"text"}, logoBlock));
    sm.dos.SetProgramPath(kTestProgramPath);
  }
  void LoadIt() { LoadLogo(p, "VOVOVID.ADD", 1, p.logoString); }
};

TEST_F(LogoTest, LoadsGlyphsAndString) {
  // The string's bytes DD, DE and E0 are codes 221, 222 and 224. The gap at 223 checks that each
  // glyph goes to its own code rather than to consecutive ones.
  Install(BuildLogoBlock(" \xDD\xDE\xE0 ", {{221, Bitmap(1)}, {222, Bitmap(2)}, {224, Bitmap(3)}}));
  LoadIt();
  EXPECT_EQ(p.logoString, " \xDD\xDE\xE0 ");
  ASSERT_EQ(sm.display.glyphs.size(), 3u);
  EXPECT_EQ(sm.display.glyphs[222], Bitmap(2));
  // The loader has to close the program file after reading it.
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

TEST_F(LogoTest, StringWithoutGlyphs) {
  Install(BuildLogoBlock("AB"));
  LoadIt();
  EXPECT_EQ(p.logoString, "AB");
  EXPECT_TRUE(sm.display.glyphs.empty());
}

TEST_F(LogoTest, GlyphsWithoutString) {
  Install(BuildLogoBlock("", {{65, Bitmap(9)}}));
  LoadIt();
  EXPECT_EQ(p.logoString, "");
  EXPECT_EQ(sm.display.glyphs.count(65), 1u);
}

TEST_F(LogoTest, MoreThanFiveGlyphsKeepsTheFirstFiveAndTheString) {
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> glyphs;
  // Codes 200 to 206 make seven glyphs. The first five end at 204, so 205 is the first one
  // dropped.
  for (uint8_t c = 200; c < 207; ++c) glyphs.push_back({c, Bitmap(c)});
  Install(BuildLogoBlock("xyz", glyphs));
  LoadIt();
  EXPECT_EQ(sm.display.glyphs.size(), 5u);
  EXPECT_EQ(sm.display.glyphs.count(205), 0u);
  EXPECT_EQ(p.logoString, "xyz");
}

TEST_F(LogoTest, TruncatedBlockIsTheIllegalFunctionCallFailure) {
  std::string block = BuildLogoBlock("hello", {{1, Bitmap(1)}});
  // The 1024 bytes stand in for the program image. Byte 4 is the page count of a DOS executable
  // header: 2 pages of 512 bytes end at 1024, where the block starts, here without its last 3
  // bytes.
  sm.dos.AddFile(kTestProgramPath, std::string(1024, '\0').replace(4, 1, 1, '\x02') +
                                       block.substr(0, block.size() - 3));
  sm.dos.SetProgramPath(kTestProgramPath);
  try {
    LoadIt();
    // Without this, a load that throws nothing would pass the test.
    FAIL();
  } catch (const ScriptedFailure& f) {
    EXPECT_EQ(f.text, "Illegal function call");
  }
}

TEST_F(LogoTest, NothingWithoutVgaOrBeforeDos3) {
  Install(BuildLogoBlock("AB", {{65, Bitmap(9)}}));
  sm.display.vga = false;
  LoadIt();
  EXPECT_EQ(p.logoString, "");
  // VGA is switched on again so that only the DOS version, 2.11, can stop the second load.
  sm.display.vga = true;
  sm.dos.SetDosVersion(2, 11);
  LoadIt();
  EXPECT_EQ(p.logoString, "");
  EXPECT_TRUE(sm.display.glyphs.empty());
}

TEST_F(LogoTest, DevelopmentEnvironmentReadsTheLogoFile) {
  sm.dos.SetProgramPath("C:\\QB45\\QB.EXE");
  // The logo file lies in the root, not in the program's directory C:\QB45.
  sm.dos.AddFile("C:\\VOVOVID.ADD", BuildLogoBlock("Q", {{66, Bitmap(4)}}));
  LoadIt();
  EXPECT_EQ(p.logoString, "Q");
  EXPECT_EQ(sm.display.glyphs.count(66), 1u);
}

// A program that only happens to be named like the development environment, without a
// logo file beside it, starts without a logo: the missing file is no failure.
TEST_F(LogoTest, MissingLogoFileInTheDevelopmentEnvironmentMeansNoLogo) {
  for (const char* path : {"C:\\VB\\VBDOS.EXE", "C:\\BIN\\QB.EXE"}) {
    // The executable carries a logo block of its own, so the empty string below also shows that it
    // is not used in place of the missing file.
    sm.dos.AddFile(path, BuildExecutable({"text"}, BuildLogoBlock("L", {{66, Bitmap(4)}})));
    sm.dos.SetProgramPath(path);
    p.slots.name = "<0>=<<DOC     >>";
    p.slots.title = kTestTitleSlot;
    p.slots.date = kTestDateSlot;
    p.slots.defaults = ">>>>/-MONO /PLPT1: . ***<<<<";
    // Queued before the run, since RunProgram returns only once the viewer is left.
    sm.keyboard.Key("\x1b");
    EXPECT_EQ(RunProgram(p), 0) << path;
    EXPECT_EQ(p.logoString, "") << path;
    EXPECT_TRUE(sm.display.glyphs.empty()) << path;
    EXPECT_EQ(sm.display.characterSetRestores, 0) << path;
    EXPECT_EQ(Row(2).substr(0, 5), "text ") << path;
  }
}

// Unlike a missing file, one that exists but holds no data is a failure.
TEST_F(LogoTest, EmptyLogoFileInTheDevelopmentEnvironmentFails) {
  sm.dos.SetProgramPath("C:\\VB\\VBDOS.EXE");
  sm.dos.AddFile("C:\\VOVOVID.ADD", "");
  EXPECT_THROW(LoadIt(), ScriptedFailure);
}

struct RestoreCase {
  const char* name;
  std::string logoString;
  int glyphCount;
  int wantRestores;
};

class LogoRestoreTest : public LogoTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(LogoRestoreTest, BuiltInSetComesBackOnlyWhenTheStringIsNotEmpty) {
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> glyphs;
  for (int g = 0; g < GetParam().glyphCount; ++g)
    glyphs.push_back({static_cast<uint8_t>(200 + g), Bitmap(7)});
  Install(BuildLogoBlock(GetParam().logoString, glyphs));
  p.slots.name = "<0>=<<DOC     >>";
  p.slots.title = kTestTitleSlot;
  p.slots.date = kTestDateSlot;
  p.slots.defaults = ">>>>/-MONO /PLPT1: . ***<<<<";
  sm.keyboard.Key("\x1b");
  RunProgram(p);
  // The string alone decides: GlyphsOnly loads two glyphs and expects 0 restores, while StringOnly
  // loads none and expects 1.
  EXPECT_EQ(sm.display.characterSetRestores, GetParam().wantRestores);
}

INSTANTIATE_TEST_SUITE_P(Rule, LogoRestoreTest,
                         ::testing::Values(RestoreCase{"StringAndGlyphs", "ab", 2, 1},
                                           RestoreCase{"StringOnly", "ab", 0, 1},
                                           RestoreCase{"GlyphsOnly", "", 2, 0},
                                           RestoreCase{"Empty", "", 0, 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kivo
