// A copy whose target cannot take the bytes (a full disk, a read-only file) ends the run with
// that failure through the command loop, and no other file of the scripted DOS changes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

const std::string kEsc = "\x1b";

struct FailureCase {
  const char* name;
  const char* target;    // the DOS path the copy writes
  const char* existing;  // old content of the target, or nullptr for a new file
  std::string_view failure;
  bool mark;          // mark a few lines first and copy them (M), else the file (F)
  int16_t command;    // Alt-C or Alt-D
  const char* typed;  // the dialog after the command: choice, name, Enter, answer
};

const FailureCase kCases[] = {
    {"NewFileOnAFullDisk", "C:\\OUT.TXT", nullptr, failure::kDiskFull, false, kKeyAltC,
     "fout.txt\r"},
    {"AppendOnAFullDisk", "C:\\OUT.TXT", "old\r\n", failure::kDiskFull, false, kKeyAltC,
     "fout.txt\ra"},
    {"OverwriteReadOnly", "C:\\OUT.TXT", "old\r\n", failure::kPermissionDenied, false, kKeyAltD,
     "fout.txt\ro"},
    {"AppendReadOnly", "C:\\DOCS\\LOG.TXT", "log\r\n", failure::kPermissionDenied, false, kKeyAltC,
     "fdocs\\log.txt\ra"},
    {"MarkedLinesToAFullDisk", "D:\\COPY.TXT", nullptr, failure::kDiskFull, true, kKeyAltC,
     "md:copy.txt\r"},
    {"MarkedLinesReadOnly", "C:\\DOCS\\LOG.TXT", "log\r\n", failure::kPermissionDenied, true,
     kKeyAltD, "mdocs\\log.txt\ro"},
};

class CopyFailureTest : public ViewerTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  CopyFailureTest() : ViewerTest(2) {}
};

TEST_P(CopyFailureTest, EndsWithTheFailureAndLeavesOtherFilesAlone) {
  const FailureCase& c = GetParam();
  std::vector<std::string> lines;
  for (int i = 1; i <= 120; ++i)
    lines.push_back("Line " + std::to_string(i) + std::string(i % 90, '*'));
  Load(lines);
  sm.dos.AddDrive('D');
  sm.dos.AddDirectory("C:\\DOCS");
  // Files that must come through the failed copy as they were.
  std::map<std::string, std::string> others = {
      {"C:\\KEEP.TXT", "keep\r\n"},
      {"C:\\DOCS\\NOTES.TXT", "notes\r\n\x1a"},
      {"D:\\OTHER.TXT", std::string(7000, 'o')},
  };
  for (const auto& [path, bytes] : others) sm.dos.AddFile(path, bytes);
  if (c.existing) sm.dos.AddFile(c.target, c.existing);
  others[kTestProgramPath] = sm.dos.FileBytes(kTestProgramPath);
  sm.dos.FailWritesTo(c.target, c.failure);

  if (c.mark) sm.keyboard.Press(kKeyAltM).Press(kKeyDown).Press(kKeyDown).Press(kKeyAltM);
  sm.keyboard.Press(c.command).Type(c.typed).Key(kEsc).Key(kEsc);
  std::string failure;
  try {
    RunLoop();
  } catch (const ScriptedFailure& f) {
    failure = f.text;
  }
  EXPECT_EQ(failure, c.failure);
  for (const auto& [path, bytes] : others) {
    EXPECT_TRUE(sm.dos.HasFile(path)) << path;
    EXPECT_EQ(sm.dos.FileBytes(path), bytes) << path;
  }
  EXPECT_EQ(sm.dos.PrinterBytes("LPT1"), "");
}

INSTANTIATE_TEST_SUITE_P(Targets, CopyFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivo
