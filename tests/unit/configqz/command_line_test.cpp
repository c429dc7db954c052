// The configqz command line: help and version for the tool and each command, and one-line
// errors with status 1 for words it cannot use.
#include <gtest/gtest.h>

#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// Runs the tool's commands inside the test process through RunTool and checks the status and both
// output streams. The words are passed without a program name. Two tests walk tables of bad input
// and expect status 1 with a given message, and the others check runs that succeed. Tests that
// need files make them in a ScratchDir, which must outlive the runs that use its paths.
TEST(ConfigqzCommandLine, HelpAndVersionEverywhere) {
  for (const char* command : {"", "make", "set", "info", "extract"}) {
    std::vector<std::string> words;
    // The empty entry stands for the tool without a command; it must not become a word of its own,
    // or the tool would be given an empty command name.
    if (*command != '\0') words.push_back(command);
    words.push_back("--help");
    Outcome help = RunTool(words);
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind("Usage: configqz ", 0), 0u) << help.out;
    EXPECT_TRUE(help.err.empty());
    // Replacing the last word keeps the command, if there is one, in front of --version.
    words.back() = "--version";
    const Outcome version = RunTool(words);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "configqz 1.0.0\n");
  }
}

TEST(ConfigqzCommandLine, BadWordsGiveOneLineErrors) {
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{}, "configqz: no command given"},
      {{"build"}, "configqz: unknown command build"},
      {{"make"}, "configqz: make: no TEXT file given"},
      {{"make", "a.txt"}, "configqz: make: no output given (-o OUTPUT)"},
      {{"make", "a", "b", "-o", "c"}, "configqz: make: more than one TEXT file given"},
      {{"make", "a", "-o", "c", "-o", "d"}, "configqz: make: --output given twice"},
      {{"make", "a", "-o", "c", "--keep-tabs=yes"}, "configqz: make: --keep-tabs takes no value"},
      {{"info"}, "configqz: info: give exactly one FILE"},
      {{"info", "/nonexistent/file"}, "configqz: /nonexistent/file: No such file or directory"},
      {{"info", "/"}, "configqz: /: is a directory"},
      {{"extract", "x", "--encoding", "auto"},
       "configqz: extract: --encoding must be utf-8 or cp437, not auto"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunTool(c.words);
    EXPECT_EQ(run.status, 1) << c.message;
    // A match at position 0 means that the error begins with the message; more text may follow, as
    // long as it stays on the one line counted below.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(ConfigqzCommandLine, InfoSaysWhatIsWrongWithOtherFiles) {
  ScratchDir dir;
  // The last case is 66 bytes that start like an ELF file whose data byte is 2, big-endian. Its
  // literal is split after \x7f because the E would otherwise be read as another hex digit, and
  // its length is given as 6.
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"plain text\n", "not an executable: neither an MZ nor an ELF header"},
      {ElfViewer("no slots"), "the name slot (\"<0>=<<\") is not found in the load image"},
      {ElfViewer(SlotRecord()), "nothing behind the load image"},
      {std::string("\x7f"
                   "ELF\x02\x02",
                   6) +
           std::string(60, '\0'),
       "not little-endian"},
  };
  for (const auto& c : cases) {
    // Each case replaces the same file; opening it for writing empties it first, so nothing of a
    // longer earlier case is left behind.
    const std::string path = dir.Write("file", c.bytes);
    const Outcome info = RunTool({"info", path});
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.err.find(c.message), std::string::npos) << info.err;
  }
}

TEST(ConfigqzCommandLine, OptionsTakeInlineValuesAndDoubleDash) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("-dash.txt", "x\n");
  // An inline value starts after the first "=", so --title=T=1 sets the title to T=1, which info
  // must show below.
  const Outcome made =
      RunTool({"make", "--viewer=" + viewer, "--title=T=1", "-o", dir.Path("out"), "--", text});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(RunTool({"info", dir.Path("out")}).out.find("title       \"T=1\""), std::string::npos);
}

}  // namespace
}  // namespace configqz_test
