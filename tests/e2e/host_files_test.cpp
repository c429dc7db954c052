// The file viewer with what Linux users hand a pager: UTF-8 files, a file of more than
// 16,000 lines, and text on standard input (a pipe, or a file given as "-"), the keyboard
// then read from the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"
#include "support/terminal_steps.h"

namespace kivo::e2e {
namespace {

LaunchOptions InDir(const ScratchDir& dir) {
  LaunchOptions options;
  options.rows = 25;
  options.workingDirectory = dir.path();
  options.env = {{"KIVO_DRIVES", "D=" + dir.path()}};
  return options;
}

// A command line run by the shell on the terminal, so that it can make pipes.
std::unique_ptr<Terminal> StartShell(const ScratchDir& dir, const std::string& command) {
  return std::make_unique<Terminal>(std::vector<std::string>{"/bin/sh", "-c", command},
                                    InDir(dir));
}

// A pipe's text is viewed, and the keys come from the terminal.
TEST(HostFiles, APipeIsViewedWithTheKeyboardOfTheTerminal) {
  ScratchDir dir;
  auto t = StartShell(dir, "printf 'a\\nb\\n' | '" + FileViewerPath() + "'");
  ASSERT_TRUE(StatusStartsWith(*t, "==(standard input)")) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 2), "a ");
  EXPECT_EQ(t->RowText(3).substr(0, 2), "b ");
  t->Send(keys::kDown);
  ASSERT_TRUE(t->WaitUntil([&] { return t->RowText(2).rfind("b ", 0) == 0; })) << t->ScreenText();
  EndWithEsc(*t);
}

// "kivo -" reads a UTF-8 file from standard input: its characters on the screen, and a copy
// of its lines writes its own UTF-8 bytes.
TEST(HostFiles, AUtf8FileOnStandardInputIsShownAndCopiedBack) {
  ScratchDir dir;
  const std::string bytes = "caf\xC3\xA9 \xE2\x80\x94 ok\n\xE2\x80\x9Cquotes\xE2\x80\x9D\tx\n";
  dir.Write("u.txt", bytes);
  auto t = StartShell(dir, "exec '" + FileViewerPath() + "' - < u.txt");
  ASSERT_TRUE(StatusStartsWith(*t, "==(standard input)")) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 12), "caf\xC3\xA9 -- ok ");
  EXPECT_EQ(t->RowText(3).substr(0, 18), "\"quotes\"        x ");
  ASSERT_NO_FATAL_FAILURE(CopyAllTo(*t, "copy.txt"));
  ASSERT_TRUE(t->WaitUntil([&] { return dir.Read("COPY.TXT") == bytes; })) << dir.Read("COPY.TXT");
  EndWithEsc(*t);
}

// 40,000 lines are three parts; --last starts at the third.
TEST(HostFiles, ABigFileIsInPartsAndLastStartsAtItsLast) {
  ScratchDir dir;
  std::string text;
  for (int i = 1; i <= 40000; ++i) text += "line " + std::to_string(i) + "\n";
  dir.Write("big.log", text);
  auto t = std::make_unique<Terminal>(
      std::vector<std::string>{FileViewerPath(), "--last", "big.log"}, InDir(dir));
  ASSERT_TRUE(StatusStartsWith(*t, "==big.log 3/3")) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 11), "line 32001 ");
  t->Send(keys::kCtrlPgUp);
  ASSERT_TRUE(StatusStartsWith(*t, "==big.log 2/3")) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 11), "line 16001 ");
  EndWithEsc(*t);
}

// "kivo -" typed with the terminal on standard input: no text there, and it says so.
TEST(HostFiles, StandardInputOnATerminalIsNoText) {
  ScratchDir dir;
  auto t = std::make_unique<Terminal>(std::vector<std::string>{FileViewerPath(), "-"}, InDir(dir));
  auto status = t->WaitExit();
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
  EXPECT_NE(t->ScreenText().find("Standard input is a terminal or a device, not a text."),
            std::string::npos)
      << t->ScreenText();
  EXPECT_TRUE(t->Modes().Clean()) << t->Modes().Describe();
}

// A big file's first screen comes before its scan has ended ("1/2+"); the scan ends while
// the viewer waits for a key, and the next drawing shows the count.
TEST(HostFiles, ABigFilesCountComesWithTheNextDrawing) {
  ScratchDir dir;
  std::string text;
  for (int i = 1; i <= 40000; ++i) text += "line " + std::to_string(i) + "\n";
  dir.Write("big.log", text);
  auto t = std::make_unique<Terminal>(std::vector<std::string>{FileViewerPath(), "big.log"},
                                      InDir(dir));
  ASSERT_TRUE(StatusStartsWith(*t, "==big.log 1/2+")) << t->ScreenText();
  t->Send(keys::kDown);
  ASSERT_TRUE(StatusStartsWith(*t, "==big.log 1/3 ")) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 7), "line 2 ");
  t->Send(keys::kCtrlPgDn);
  ASSERT_TRUE(StatusStartsWith(*t, "==big.log 2/3 ")) << t->ScreenText();
  EndWithEsc(*t);
}

// With no terminal at all, a pipe's text goes on to standard output.
TEST(HostFiles, WithoutATerminalAPipeGoesOnToTheOutput) {
  ScratchDir dir;
  PipedRun run = RunWithPipes({"/bin/sh", "-c", "printf 'a\\nb\\n' | '" + FileViewerPath() + "'"},
                              10, dir.path());
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe() << run.err;
  EXPECT_EQ(run.out, "a\nb\n");
}

}  // namespace
}  // namespace kivo::e2e
