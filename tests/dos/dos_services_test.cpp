// The DOS platform's services under DOSBox's DOS, through the DOSPROBE program: the guarded
// services' answers, text lines, positioned reads, append after a Ctrl-Z, and the run-time
// failure line with its exit code for what DOS refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox_runner.h"
#include "support/dos_name_table.h"

namespace kivo::dostest {
namespace {

namespace fs = std::filesystem;

std::string Probe() {
  std::ifstream in(fs::path(KIVO_DOS_DIR) / "dosprobe.exe", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class DosServices : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> batch = {"dosprobe  arg1 Two > OUT.TXT"};
    for (const std::string& line : ExitCodeLines("RC.TXT")) batch.push_back(line);
    batch.insert(batch.end(), {"CD SUB", "..\\DOSPROBE CWD > ..\\CWD.TXT", "CD .."});
    // Each refusal on its own screen: the probe's screen starts empty.
    const std::vector<std::string> refusals = {"OPEN NOPE.TXT", "OPEN \\NODIR\\X.TXT",
                                               "OPEN BAD*.TXT", "OPEN Q:\\X.TXT", "WRITEINPUT"};
    for (size_t i = 0; i < refusals.size(); ++i) {
      batch.push_back("DOSPROBE " + refusals[i]);
      for (const std::string& line : ExitCodeLines("RC" + std::to_string(i) + ".TXT"))
        batch.push_back(line);
      batch.push_back("KEYFEED /D");
      batch.push_back("REN SCREEN.BIN FAIL" + std::to_string(i) + ".BIN");
    }
    // Drive A: empty, then without a disk: the guarded services answer no, without a prompt.
    batch.insert(batch.end(), {"DOSPROBE FLOPPY > FLOPPY1.TXT", "KEYFEED /C",
                               "DOSPROBE FLOPPY > FLOPPY2.TXT", "KEYFEED /D"});
    std::ifstream feed(fs::path(KIVO_DOS_DIR) / "keyfeed.exe", std::ios::binary);
    std::ostringstream keyfeed;
    keyfeed << feed.rdbuf();
    got = new Files(RunInDosbox({{"DOSPROBE.EXE", Probe()},
                                 {"KEYFEED.EXE", keyfeed.str()},
                                 {"DATA.TXT", std::string("one\r\ntwo\nthree\rfour\x1ajunk")},
                                 {"APPEND.TXT", "abc\x1a\x1a\x1a"},
                                 {"SUB/", ""}},
                                batch));
  }
  static inline Files* got = nullptr;
};

TEST_F(DosServices, GuardedServicesAnswerThroughTheirResults) {
  ASSERT_EQ(got->count("TIMEOUT"), 0u);
  const std::vector<std::string> expected = {
      "FileExists DATA.TXT=-1",
      "FileExists c:\\data.txt=-1",
      "FileExists SUB=0",  // a directory
      "FileExists *.*=0",
      "FileExists =0",
      "FileExists NOPE.TXT=0",
      "FileExists \\NODIR\\DATA.TXT=0",
      "FileExists Q:\\DATA.TXT=0",     // no drive Q:
      "FileExists DATA.TXT<NUL>X=-1",  // the name stops at the NUL
      "GetCurrentDrive=C",
      "GetCurrentDirectory =\\",
      "GetCurrentDirectory C=\\",
      "GetCurrentDirectory c=\\",
      "GetCurrentDirectory Q=",
      "GetCurrentDrive after Q=C",
      "DirectoryExists SUB=-1",
      "DirectoryExists C:\\SUB=-1",
      "DirectoryExists DATA.TXT=0",
      "DirectoryExists \\=-1",
      "DirectoryExists C:=-1",
      "DirectoryExists c:\\=-1",
      "DirectoryExists Q:=0",
      "DirectoryExists SUB\\=0",
      "DirectoryExists S?B=0",
      "DirectoryExists =0",
      "DirectoryExists NOPE=0",
      "GetDosVersion=5.0",
      "GetProgramPath=C:\\DOSPROBE.EXE",  // started as dosprobe: in capitals
      "CommandTail=  arg1 Two",
  };
  const std::vector<std::string> lines = Lines((*got)["OUT.TXT"]);
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  EXPECT_EQ(Trimmed((*got)["CWD.TXT"]), "cwd=\\SUB");
}

TEST_F(DosServices, FilesReadWrittenAndAppended) {
  const std::vector<std::string> lines = Lines((*got)["OUT.TXT"]);
  const std::vector<std::string> expected = {
      "ReadLine=one",        "ReadLine=two",   "ReadLine=three", "ReadLine=four",  // Ctrl-Z ends
      "Length=24",           "ReadAt 6 3=two", "ReadAt 20 8=5",  "ReadAt 28 8=0",
      "Output length=40000", "done="};
  auto at = std::find(lines.begin(), lines.end(), expected.front());
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at, lines.end()), expected);
  EXPECT_EQ((*got)["APPEND.TXT"], "abcxyz");  // written from the first Ctrl-Z, the rest cut
  EXPECT_EQ((*got)["NEW.TXT"], "new");
  EXPECT_EQ((*got)["OUT.BIN"], std::string(40000, 'o'));
  EXPECT_EQ(got->count("NUL"), 0u);
  EXPECT_EQ(Trimmed((*got)["RC.TXT"]), "44");  // SetExitCode(300): its low 8 bits
}

TEST_F(DosServices, RefusalsEndWithTheFailureLineAndCodeTwo) {
  const std::vector<std::string> expected = {
      "File not found in module KIVOINCL at address 1000:0410",
      "Path not found in module KIVOINCL at address 1000:0410",
      "Bad file name in module KIVOINCL at address 1000:0410",
      "Path not found in module KIVOINCL at address 1000:0410",
      "Illegal function call in module KIVOINCL at address 1000:0430",
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    const Screen s = ParseScreen((*got)["FAIL" + std::to_string(i) + ".BIN"]);
    ASSERT_EQ(s.rows, 25);
    EXPECT_EQ(s.Row(1), expected[i]);
    EXPECT_EQ(Trimmed((*got)["RC" + std::to_string(i) + ".TXT"]), "2");
  }
}

TEST_F(DosServices, DriveWithoutADiskAnswersNoWithoutThePrompt) {
  EXPECT_EQ((*got)["FLOPPY1.TXT"],
            "FileExists A:\\X.TXT=0\r\nDirectoryExists A:=-1\r\nDirectoryExists A:\\SUB=0\r\n"
            "GetCurrentDirectory A=\\\r\nGetCurrentDrive=C\r\n");
  // The drive test reads no disk, so the drive itself still counts as present.
  EXPECT_EQ((*got)["FLOPPY2.TXT"],
            "FileExists A:\\X.TXT=0\r\nDirectoryExists A:=-1\r\nDirectoryExists A:\\SUB=0\r\n"
            "GetCurrentDirectory A=\r\nGetCurrentDrive=C\r\n");
  EXPECT_EQ((*got)["CRITICAL.TXT"], "FFF");  // each answered "fail"
}

}  // namespace
}  // namespace kivo::dostest

namespace kivo::dostest {
namespace {

// The name table the host's file services answer (tests/unit/host), answered by KIVO.EXE's
// under DOS: DOSPROBE NAME i for each case in C:\DOCS, whose files (and SUB's) are then
// copied to C:\ to be read back.
TEST(DosNameTable, AnswersAsTheHostDoes) {
  std::vector<std::string> batch = {"CD DOCS"};
  const size_t count = std::size(names::kNameCases);
  for (size_t i = 0; i < count; ++i)
    batch.push_back("..\\DOSPROBE NAME " + std::to_string(i) + " > ..\\N" + std::to_string(i) +
                    ".TXT");
  batch.insert(batch.end(), {"CD \\", "COPY DOCS\\*.* > NUL", "COPY DOCS\\SUB\\*.* > NUL"});
  Files got = RunInDosbox({{"DOSPROBE.EXE", DosBuildFile("dosprobe.exe")},
                           {"DOCS/TEXT.TXT", "text"},
                           {"DOCS/OUT.TXT", "old text"},
                           {"DOCS/SUB/", ""}},
                          batch);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  std::map<std::string, std::string> want = {{"OUT.TXT", "old text"}, {"TEXT.TXT", "text"}};
  for (size_t i = 0; i < count; ++i) {
    const names::NameCase& c = names::kNameCases[i];
    SCOPED_TRACE(c.name);
    const std::string line = std::string(c.fileExists ? "-1 " : "0 ") +
                             (c.directoryExists ? "-1 " : "0 ") + c.directoryOfDrive + "|" +
                             (c.output != nullptr ? c.output : "-") + "\r\n";
    EXPECT_EQ(got["N" + std::to_string(i) + ".TXT"], line);
    if (*c.written != 0) want[c.written] = "x";
  }
  std::map<std::string, std::string> back = got;
  back.erase("DOSPROBE.EXE");
  back.erase("RUN.BAT");
  for (size_t i = 0; i < count; ++i) back.erase("N" + std::to_string(i) + ".TXT");
  EXPECT_EQ(back, want);
}

}  // namespace
}  // namespace kivo::dostest
