// How a copy of the viewer is configured, seen in a real terminal: the settings file's colours
// and /-I, slots rewritten by configqz, the second file specification, the screen height
// switch in terminals of 25, 43 and 50 rows, the search match in the found colours, and the logo on
// the help screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"
#include "support/terminal_steps.h"

namespace kivo::e2e {
namespace {

// ANSI palette index of a PC colour (PC 1 blue is ANSI 4, PC 4 red is ANSI 1, ...).
int Ansi(int pc) {
  static constexpr int kOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOfPc[pc & 7] + (pc & 8);
}

std::string Configqz() {
  return std::string(KIVO_BINARY_DIR) + "/configqz";
}

void RunConfigqz(std::vector<std::string> args) {
  args.insert(args.begin(), Configqz());
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
  if (args[1] == "make" || args[1] == "set") args.push_back("--allow-stray-markers");
#endif
  PipedRun run = RunWithPipes(args);
  ASSERT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe() << run.err;
}

bool StatusShows(Terminal& t, int row, const std::string& start) {
  return t.WaitUntil([&] { return t.RowText(row).rfind(start, 0) == 0; });
}

TEST(Configuration, SettingsFileInTheCurrentDirectoryColoursTheScreenAndSlashIIgnoresIt) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  // text 14 on 4, bar 15 on 2, mark 15 on 7, found 14 on 3
  dir.Write("kivo.ini", "; colours for this folder\r\nCOLOR=144 152 157 143\r\n");
  for (bool skip : {false, true}) {
    LaunchOptions options;
    options.rows = 25;
    options.workingDirectory = dir.path();
    std::vector<std::string> argv = {ViewerPath()};
    if (skip) argv.push_back("/-I");
    Terminal t(argv, options);
    ASSERT_TRUE(StatusShows(t, 25, "==KIVO User's Guide")) << t.ScreenText();
    ScreenCell text = t.CellAt(2, 1);
    ScreenCell bar = t.CellAt(25, 1);
    if (skip) {
      EXPECT_EQ(text.fg, Ansi(15));
      EXPECT_EQ(text.bg, Ansi(0));
      EXPECT_EQ(bar.bg, Ansi(1));
    } else {
      EXPECT_EQ(text.fg, Ansi(14));
      EXPECT_EQ(text.bg, Ansi(4));
      EXPECT_EQ(bar.fg, Ansi(15));
      EXPECT_EQ(bar.bg, Ansi(2));
    }
    EndWithEsc(t);
  }
}

// Neither an escape beyond the byte range nor an over-long record ends the start: each is an
// invalid record, shown for the user to read, and the viewer starts after the pauses.
TEST(Configuration, BadRecordsOfTheSettingsFileAreShownAndTheViewerStarts) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  dir.Write("KIVO.INI", "INITT=/999\r\nPORT=" + std::string(300, 'x') + "\r\nCOLOR=144\r\n");
  LaunchOptions options;
  options.rows = 25;
  options.workingDirectory = dir.path();
  Terminal t({ViewerPath()}, options);
  ASSERT_TRUE(t.WaitForText("Invalid record type in KIVO.INI: INITT=/999")) << t.ScreenText();
  ASSERT_TRUE(t.WaitUntil(
      [&] {
        return t.HasText("Invalid record type in KIVO.INI: PORT=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
      },
      15))
      << t.ScreenText();
  ASSERT_TRUE(StatusShows(t, 25, "==KIVO User's Guide")) << t.ScreenText();
  EXPECT_EQ(t.CellAt(2, 1).bg, Ansi(4));  // the record after them applied
  EndWithEsc(t);
}

// A copy that happens to be called QB.EXE looks for the development environment's logo file;
// without one it starts all the same, without a logo (the help screen shows none).
TEST(Configuration, CopyNamedQbExeWithoutTheLogoFileStarts) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/qb.exe";
  std::filesystem::copy_file(ViewerPath(), copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  LaunchOptions options;
  options.rows = 50;  // a VGA: the logo is looked for
  options.workingDirectory = dir.path();
  Terminal t({copy}, options);
  ASSERT_TRUE(StatusShows(t, 25, "==KIVO User's Guide")) << t.ScreenText();
  EXPECT_FALSE(t.HasText("File not found"));
  t.Send(keys::kF1);
  ASSERT_TRUE(t.WaitForText("Press a key to return to document")) << t.ScreenText();
  EXPECT_EQ(t.RowText(18).rfind("Press a key to return to document", 0), 0u) << t.RowText(18);
  t.Send(keys::MousePress(0, 5, 5) + keys::MouseRelease(0, 5, 5));
  ASSERT_TRUE(t.WaitUntil([&] { return !t.HasText("Press a key to return"); })) << t.ScreenText();
  EndWithEsc(t);
}

TEST(Configuration, SecondFileSpecificationIsRefusedWithStatus1) {
  PipedRun run = RunWithPipes({ViewerPath(), "a", "b"});
  EXPECT_TRUE(run.status.exited && run.status.code == 1) << run.status.Describe();
  EXPECT_NE(run.out.find("Unexpected parameter \"B\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Command syntax:"), std::string::npos) << run.out;
}

TEST(Configuration, SlotsRewrittenByConfigqzAreWhatTheViewerShows) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string copy = dir.path() + "/notes";
  RunConfigqz({"make", dir.Write("notes.txt", "first\nsecond\n"), "-o", copy, "--viewer",
               ViewerPath(), "--title", "Old title"});
  RunConfigqz({"set", copy, "--title", "Meeting notes", "--date", "12/24/26 18:00", "--name",
               "NOTES", "--defaults", "/MONO /2"});

  PipedRun usage = RunWithPipes({copy, "/?"});
  EXPECT_TRUE(usage.status.exited && usage.status.code == 0) << usage.status.Describe();
  EXPECT_EQ(usage.out.rfind("NOTES file viewer", 0), 0u) << usage.out;  // no KIVO start-up line

  LaunchOptions options;
  options.rows = 25;
  Terminal t({copy}, options);
  // The whole status line: the title, the date, and the stored "/2" put line 2 at the top.
  ASSERT_TRUE(t.WaitUntil([&] {
    std::string row = t.RowText(25);
    return row.rfind("==Meeting notes ", 0) == 0 &&
           row.find(" 12/24/26 18:00 Line     2:    2 Col ") != std::string::npos;
  })) << t.RowText(25);
  ScreenCell bar = t.CellAt(25, 1);  // "/MONO": the bar is black on light grey
  EXPECT_EQ(bar.fg, Ansi(0));
  EXPECT_EQ(bar.bg, Ansi(7));
  EndWithEsc(t);
}

// The terminal is the display adapter: 50 rows make it a VGA, 43 an EGA, 25 neither.
struct HeightCase {
  int terminalRows;
  int tallRows;
};

class ScreenHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ScreenHeight, AltESwitchesToTheTallestHeightAndBack) {
  const HeightCase& c = GetParam();
  LaunchOptions options;
  options.rows = c.terminalRows;
  Terminal t({ViewerPath()}, options);
  ASSERT_TRUE(StatusShows(t, 25, "==KIVO User's Guide")) << t.ScreenText();
  t.Send(keys::Alt('e'));
  ASSERT_TRUE(StatusShows(t, c.tallRows, "==KIVO User's Guide")) << t.ScreenText();
  t.Send(keys::kPgDn);
  // A page is the height minus 5 lines; the top line's field is 5 wide.
  std::string top = std::to_string(1 + c.tallRows - 5);
  std::string moved = "Line " + std::string(5 - top.size(), ' ') + top + ":";
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(c.tallRows).find(moved) != std::string::npos; }))
      << t.RowText(c.tallRows);
  t.Send(keys::Alt('e'));
  ASSERT_TRUE(t.WaitUntil([&] {
    return t.RowText(25).rfind("==KIVO User's Guide", 0) == 0 &&
           (c.tallRows == 25 || t.RowText(c.tallRows).find_first_not_of(' ') == std::string::npos);
  })) << t.ScreenText();
  EndWithEsc(t);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenHeight,
                         ::testing::Values(HeightCase{25, 25}, HeightCase{43, 43},
                                           HeightCase{50, 50}));

TEST(Configuration, SearchShowsTheMatchInTheFoundColours) {
  LaunchOptions options;
  options.rows = 25;
  Terminal t({ViewerPath()}, options);
  ASSERT_TRUE(StatusShows(t, 25, "==KIVO User's Guide")) << t.ScreenText();
  t.Send("/");
  ASSERT_TRUE(t.WaitForText("Search for what character string? "));
  t.Send("self-DISPLAYING");
  t.Send(keys::kEnter);
  // The guide's first "self-displaying" stands on line 3, which comes to the top.
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("Line     3:") != std::string::npos; }))
      << t.ScreenText();
  std::string row = t.RowText(2);
  size_t at = row.find("self-displaying");
  ASSERT_NE(at, std::string::npos) << row;
  for (size_t c = at; c < at + 15; ++c) {
    ScreenCell cell = t.CellAt(2, static_cast<int>(c) + 1);
    EXPECT_EQ(cell.fg, Ansi(14)) << "column " << c + 1;
    EXPECT_EQ(cell.bg, Ansi(3)) << "column " << c + 1;
  }
  EXPECT_EQ(t.CellAt(2, static_cast<int>(at) + 16).bg, Ansi(0));
  EndWithEsc(t);
}

TEST(Configuration, LogoShowsOnTheHelpScreenOfATallTerminalAndIsGoneAfterExit) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string copy = dir.path() + "/logo";
  // Byte 221 is one of the logo's codes: it shows the logo glyph while the logo is loaded.
  RunConfigqz({"make", dir.Write("doc.txt", "\xDD marks the spot\n"), "-o", copy, "--viewer",
               ViewerPath(), "--encoding", "cp437", "--logo",
               std::string(KIVO_SOURCE_DIR) + "/docs/logo.txt"});
  LaunchOptions options;
  options.rows = 50;
  Terminal t({copy}, options);
  ASSERT_TRUE(t.WaitForText(" marks the spot")) << t.ScreenText();
  EXPECT_EQ(t.CellAt(2, 1).ch, U'\u2590');  // the logo's left glyph, drawn as a block
  t.Send(keys::kF1);
  ASSERT_TRUE(t.WaitForText("Press a key to return to document")) << t.ScreenText();
  EXPECT_TRUE(t.HasText(" \u2590\u2588\u258C Press a key to return to document")) << t.ScreenText();
  t.Send(keys::MousePress(0, 10, 10));
  t.Send(keys::MouseRelease(0, 10, 10));
  ASSERT_TRUE(t.WaitForText(" marks the spot")) << t.ScreenText();
  EndWithEsc(t);
  EXPECT_EQ(t.CellAt(2, 1).ch, U'\u258C');  // the built-in glyph of 221 again
}

}  // namespace
}  // namespace kivo::e2e

namespace kivo::e2e {
namespace {

// Top-bar buttons that open a screen or a prompt, clicked with a real terminal mouse.
struct ButtonCase {
  const char* name;
  int column;
  const char* shows;
};

class TopBarButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(TopBarButton, LeftClickRunsItsCommand) {
  LaunchOptions options;
  options.rows = 25;
  Terminal t({ViewerPath()}, options);
  ASSERT_TRUE(StatusShows(t, 25, "==KIVO User's Guide")) << t.ScreenText();
  int col = GetParam().column;
  t.Send(keys::MouseMove(1, col) + keys::MousePress(0, 1, col) + keys::MouseRelease(0, 1, col));
  ASSERT_TRUE(t.WaitForText(GetParam().shows)) << t.ScreenText();
  t.Send(keys::kEsc);  // closes the help screen, the copy question or the search field
  ASSERT_TRUE(StatusShows(t, 25, "==KIVO User's Guide")) << t.ScreenText();
  EndWithEsc(t);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, TopBarButton,
    ::testing::Values(ButtonCase{"Help", 8, "Available keys:"},
                      ButtonCase{"AltD", 39, "COPY <F>ile or <S>creen (F, S, or Esc)? "},
                      ButtonCase{"Find", 60, "Search for what character string? "}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kivo::e2e
