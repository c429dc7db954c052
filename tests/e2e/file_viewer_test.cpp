// The file viewer (build/kivo) in a real terminal: the files a shell names, a list file and
// the default patterns, Ctrl-PgDn and Ctrl-PgUp, files of LF and CR lines viewed, searched
// and copied, tabs expanded, a copy onto the viewed file refused, and its text in a pipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"
#include "support/terminal_steps.h"

namespace kivo::e2e {
namespace {

// The scratch folder is the root of drive D:, so that no DOS name of the way to it is an
// alias, which other tests' folders coming and going beside it could change.
std::unique_ptr<Terminal> Start(const ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), FileViewerPath());
  LaunchOptions options;
  options.rows = 25;
  options.workingDirectory = dir.path();
  options.env = {{"KIVO_DRIVES", "D=" + dir.path()}};
  return std::make_unique<Terminal>(args, options);
}

// The files a shell makes of "kivo *.txt", in its order; Ctrl-PgDn at the last file writes
// nothing at all (no redraw, no beep); Ctrl-PgUp goes back.
TEST(FileViewer, CtrlPgDnAndCtrlPgUpMoveThroughTheNamedFiles) {
  ScratchDir dir;
  dir.Write("a.txt", "alpha one\r\nalpha two\r\n");
  dir.Write("b.txt", "unix one\nunix two\n");
  auto t = Start(dir, {"a.txt", "b.txt"});
  ASSERT_TRUE(StatusStartsWith(*t, "==a.txt 1/2")) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 10), "alpha one ");
  t->Send(keys::kCtrlPgDn);
  ASSERT_TRUE(StatusStartsWith(*t, "==b.txt 2/2")) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 9), "unix one ");  // an LF line, whole
  EXPECT_EQ(t->RowText(3).substr(0, 9), "unix two ");
  EXPECT_NE(t->RowText(25).find("Line     1:    2 Col    1:   8"), std::string::npos);
  ASSERT_TRUE(t->WaitSettled());
  const size_t written = t->Output().size();
  t->Send(keys::kCtrlPgDn);
  ASSERT_TRUE(t->WaitSettled());
  EXPECT_EQ(t->Output().size(), written);  // nothing drawn, no BEL
  t->Send(keys::kCtrlPgUp);
  ASSERT_TRUE(StatusStartsWith(*t, "==a.txt 1/2")) << t->ScreenText();
  EXPECT_EQ(t->Output().find('\a', written), std::string::npos);
  EndWithEsc(*t);
}

// "Reading file..." reaches the terminal on the status row while the next file is read, ahead
// of that file's screen.
TEST(FileViewer, ReadingFileIsSentWhileTheNextFileIsRead) {
  ScratchDir dir;
  dir.Write("a.txt", "alpha one\r\n");
  dir.Write("b.txt", "unix one\n");
  auto t = Start(dir, {"a.txt", "b.txt"});
  ASSERT_TRUE(StatusStartsWith(*t, "==a.txt 1/2")) << t->ScreenText();
  ASSERT_TRUE(t->WaitSettled());
  const size_t written = t->Output().size();
  t->Send(keys::kCtrlPgDn);
  ASSERT_TRUE(StatusStartsWith(*t, "==b.txt 2/2")) << t->ScreenText();
  const std::string sent = t->Output().substr(written);
  const size_t reading = sent.find("Reading file...");
  ASSERT_NE(reading, std::string::npos) << sent;
  EXPECT_LT(reading, sent.find("unix one"));
  EndWithEsc(*t);
}

TEST(FileViewer, AListFileNamesTheFilesFromItsFolder) {
  ScratchDir dir;
  dir.Write("notes.txt", "notes\n");
  dir.Write("more.doc", "more\n");
  std::filesystem::create_directory(dir.Path("lists"));
  dir.Write("lists/files.lst", "../notes.txt\n\n../*.doc\n");
  auto t = Start(dir, {"@lists/files.lst"});
  ASSERT_TRUE(StatusStartsWith(*t, "==notes.txt 1/2")) << t->ScreenText();
  t->Send(keys::kCtrlPgDn);
  ASSERT_TRUE(StatusStartsWith(*t, "==more.doc 2/2")) << t->ScreenText();
  EndWithEsc(*t);
}

// With no file named: every *.DOC, then *.TXT, then *.BAT file of the current directory.
TEST(FileViewer, WithoutANameTheDocTxtAndBatFilesOfTheDirectory) {
  ScratchDir dir;
  dir.Write("z.doc", "doc\n");
  dir.Write("a.txt", "txt\n");
  dir.Write("run.bat", "bat\n");
  dir.Write("other.log", "log\n");
  auto t = Start(dir, {});
  ASSERT_TRUE(StatusStartsWith(*t, "==z.doc 1/3")) << t->ScreenText();
  t->Send(keys::kCtrlPgDn);
  ASSERT_TRUE(StatusStartsWith(*t, "==a.txt 2/3")) << t->ScreenText();
  t->Send(keys::kCtrlPgDn);
  ASSERT_TRUE(StatusStartsWith(*t, "==run.bat 3/3")) << t->ScreenText();
  EndWithEsc(*t);
}

TEST(FileViewer, NothingMatchingEndsWithStatus1) {
  ScratchDir dir;
  PipedRun run = RunWithPipes({FileViewerPath(), "nomatch*.xyz"}, 10, dir.path());
  EXPECT_TRUE(run.status.exited && run.status.code == 1) << run.status.Describe();
  EXPECT_EQ(run.out, "No file matches \"NOMATCH*.XYZ\".\n");
}

// A CR file: viewed whole, searched (the match in the found colours' place) and copied with
// its own line ends; a copy onto the viewed file is refused and the file is unchanged.
TEST(FileViewer, ACrFileIsViewedSearchedAndCopiedAndNeverOverwritten) {
  ScratchDir dir;
  const std::string bytes = "mac one\rmac two\rmac three\r";
  dir.Write("mac.txt", bytes);
  auto t = Start(dir, {"mac.txt"});
  ASSERT_TRUE(StatusStartsWith(*t, "==mac.txt ")) << t->ScreenText();
  EXPECT_EQ(t->RowText(4).substr(0, 10), "mac three ");
  t->Send("/three\r");
  ASSERT_TRUE(t->WaitUntil([&] { return t->RowText(2).rfind("mac three", 0) == 0; }))
      << t->ScreenText();
  EXPECT_NE(t->RowText(25).find("Line     3:    3"), std::string::npos) << t->RowText(25);
  ASSERT_NO_FATAL_FAILURE(CopyAllTo(*t, "copy.txt"));
  ASSERT_TRUE(t->WaitUntil([&] { return dir.Read("COPY.TXT") == bytes; })) << dir.Read("COPY.TXT");
  ASSERT_NO_FATAL_FAILURE(CopyAllTo(*t, "mac.txt"));
  ASSERT_TRUE(t->WaitForText("Invalid file name; try Alt-C again with new name"))
      << t->ScreenText();
  t->Send("x");
  ASSERT_TRUE(t->WaitUntil([&] { return !t->HasText("Invalid file name"); }));
  EXPECT_EQ(dir.Read("mac.txt"), bytes);
  EndWithEsc(*t);
}

// Tabs move to the next 8-column stop on the screen; a copy keeps the file's tabs. (A new
// file takes the name its DOS path gives it, in capitals.)
TEST(FileViewer, TabsAreExpandedAndACopyKeepsThem) {
  ScratchDir dir;
  const std::string bytes = "int main() {\n\treturn 0;\n}\n";
  dir.Write("main.c", bytes);
  auto t = Start(dir, {"main.c"});
  ASSERT_TRUE(StatusStartsWith(*t, "==main.c ")) << t->ScreenText();
  EXPECT_EQ(t->RowText(3).substr(0, 18), "        return 0; ");
  ASSERT_NO_FATAL_FAILURE(CopyAllTo(*t, "copy.c"));
  ASSERT_TRUE(t->WaitUntil([&] { return dir.Read("COPY.C") == bytes; })) << dir.Read("COPY.C");
  EndWithEsc(*t);
}

// In a pipe every named file's text goes out in turn.
TEST(FileViewer, InAPipeEveryFileIsWritten) {
  ScratchDir dir;
  dir.Write("a.txt", "one\r\ntwo\r\n");
  dir.Write("b.txt", "three\nfour\rfive");
  PipedRun run = RunWithPipes({FileViewerPath(), "a.txt", "b.txt"}, 10, dir.path());
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe() << run.err;
  EXPECT_EQ(run.out, "one\ntwo\nthree\nfour\nfive\n");
}

// The file viewer's usage text describes a viewer of files.
TEST(FileViewer, UsageTextIsTheFileVariant) {
  PipedRun run = RunWithPipes({FileViewerPath(), "/?"});
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.status.Describe();
  EXPECT_NE(run.out.find("  KIVO [ filespec | @filename ] [ /line ] [ /Pport ] [ /-I ] \n"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace kivo::e2e
