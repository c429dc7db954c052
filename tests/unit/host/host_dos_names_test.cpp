// The name table that KIVO.EXE's file services answer in DOSBox (tests/dos), on the host's:
// a scratch directory mapped as drive C:, the process working in its DOCS directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/host/host_dos.h"
#include "support/dos_name_table.h"
#include "support/host_files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace kivo {
namespace {

class RecordingRuntime : public Runtime {
 public:
  [[noreturn]] void Fail(std::string_view text, std::string_view, uint16_t) override {
    throw std::string(text);
  }
  [[noreturn]] void EndProgram() override { throw std::string("end"); }
};

class HostDosNameTable : public ::testing::TestWithParam<names::NameCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(scratch.Path("DOCS").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(scratch.Path("DOCS/SUB").c_str(), 0777), 0);
    scratch.Write("DOCS/TEXT.TXT", "text");
    scratch.Write("DOCS/OUT.TXT", "old text");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd = cwd;
    ASSERT_EQ(chdir(scratch.Path("DOCS").c_str()), 0);
    char arg0[] = "kivo";
    char* argv[] = {arg0, nullptr};
    dos = std::make_unique<HostDos>(runtime, 1, argv);
  }
  void TearDown() override {
    dos.reset();
    ASSERT_EQ(chdir(savedCwd.c_str()), 0);
  }

  ScratchDir scratch;
  ScopedEnv drives{"KIVO_DRIVES", ("C=" + scratch.path()).c_str()};
  std::string savedCwd;
  RecordingRuntime runtime;
  std::unique_ptr<HostDos> dos;
};

TEST_P(HostDosNameTable, AnswersAsDosDoes) {
  const names::NameCase& c = GetParam();
  EXPECT_EQ(dos->FileExists(c.name), c.fileExists);
  EXPECT_EQ(dos->DirectoryExists(c.name), c.directoryExists);
  EXPECT_EQ(dos->GetCurrentDirectory(c.name), c.directoryOfDrive);
  if (c.output != nullptr) {
    std::string failure;
    try {
      const int file = dos->Open(c.name, FileMode::Output);
      dos->Write(file, "x");
      dos->Close(file);
    } catch (const std::string& text) {
      failure = text;
    }
    EXPECT_EQ(failure, c.output);
  }
  // C:\DOCS afterwards: the fixture's files as they were, and the file the case writes (under
  // the name the host keeps, as the DOS name gives it) holding "x"; nothing else.
  std::map<std::string, std::string> want = {
      {"OUT.TXT", "old text"}, {"SUB", ""}, {"TEXT.TXT", "text"}};
  if (*c.written != 0) want[c.written] = "x";
  std::map<std::string, std::string> got;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path("DOCS")))
    got[UpperAscii(entry.path().filename().string())] =
        entry.is_directory() ? "" : ReadHostFile(entry.path().string());
  EXPECT_EQ(got, want);
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"DOCS"});
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("DOCS/SUB")));
}

// A test's name: its index and the letters and digits of its name.
std::string CaseName(const ::testing::TestParamInfo<names::NameCase>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (const char* c = info.param.name; *c != 0 && name.size() < 24; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Names, HostDosNameTable, ::testing::ValuesIn(names::kNameCases), CaseName);

}  // namespace
}  // namespace kivo
