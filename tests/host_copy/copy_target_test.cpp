// The copy dialog on the host DOS: the real CopyDialog with a scripted screen and keyboard
// and the host's drives over a temporary tree, so that long host names, links, devices and
// FIFOs are the host's own. Each row types a target name and checks what was asked, what was
// refused and which host file or printer got the bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "commands/copy.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_paths.h"
#include "platform/scripted/scripted_machine.h"
#include "program/program.h"
#include "startup/startup.h"
#include "support/host_files.h"
#include "support/scoped_env.h"

namespace kivo {
namespace {

constexpr char kDocument[] = "first line\r\nsecond line\r\n";

std::string Directory(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

std::string LastLevel(const std::string& path) {
  return path.substr(path.find_last_of("/\\") + 1);
}

std::string Executable() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

// The DOS name of one entry of a host directory.
std::string DosNameIn(const std::string& directory, const std::string& hostName) {
  for (const DirectoryEntry& e : ListDirectory(directory))
    if (e.hostName == hostName) return e.dosName;
  return {};
}

// A temporary tree as drive D: (the process in D:\DOCS), the document in D:\DOC.BIN as file 1,
// the host DOS under the scripted screen and keyboard.
class HostCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kivo-host-copy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(pattern, resolved), nullptr);
    root = resolved;
    docs = root + "/docs";
    mkdir(docs.c_str(), 0777);
    mkdir((docs + "/old").c_str(), 0777);
    WriteHostFile(root + "/doc.bin", kDocument);
    printed = root + "/printed.out";
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd = cwd;
    ASSERT_EQ(chdir(docs.c_str()), 0);
  }

  void TearDown() override {
    machine.reset();
    dos.reset();
    ASSERT_EQ(chdir(savedCwd.c_str()), 0);
    std::string command = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Builds the host DOS with these drives (D: is the tree) and opens the document.
  void Start(const std::string& moreDrives = "") {
    ScopedEnv drivesSetting("KIVO_DRIVES", "D=" + root + moreDrives);
    char arg0[] = "kivo";
    char* argv[] = {arg0, nullptr};
    dos = std::make_unique<HostDos>(sm.runtime, 1, argv);
    machine = std::make_unique<Machine>(Machine{VideoMemory{}, sm.display, sm.keyboard, sm.mouse,
                                                sm.clock, *dos, sm.shell, sm.runtime});
    p = std::make_unique<Program>(*machine);
    InitializeProgram(*p);
    p->documentFile = dos->Open("D:\\DOC.BIN", FileMode::Binary);
    p->view.lineCount = 2;
    p->view.longestLine = 11;
    p->lineTable(0) = -1;
    p->lineTable(1) = 11;  // the carriage returns, positions from 1
    p->lineTable(2) = 24;
  }

  // Alt-C, F, the name, Enter, then answer (left unread when nothing asks).
  void Copy(const std::string& name, const std::string& answer) {
    sm.keyboard.Type("f").Type(name).Key("\r");
    if (!answer.empty()) sm.keyboard.Key(answer);
    CopyDialog(*p, CopyMode::kCopy);
  }

  std::string StatusRow() const { return RowText(machine->video, 25); }

  ScriptedMachine sm;
  std::unique_ptr<HostDos> dos;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<Program> p;
  std::string root, docs, printed, savedCwd;
};

enum class Outcome { kWritten, kRefused };

struct TargetCase {
  const char* typed;
  bool asked;  // "File already exists" came up (answered with A)
  Outcome outcome;
  const char* written;   // host file (below docs/) that holds the copy, "" for none
  const char* expected;  // its bytes, "<doc>" standing for the document's
  bool printer;          // the copy went to LPT1, which is printed.out here
};

const TargetCase kTargetCases[] = {
    // Long host names beside their 8.3 forms: the file asked about is the file written.
    {"verylongname.txt", true, Outcome::kWritten, "VERYLONG.TXT", "old<doc>", false},
    {"VERYLONG.TXT", true, Outcome::kWritten, "VERYLONG.TXT", "old<doc>", false},
    {"notes-long.txt", false, Outcome::kWritten, "NOTES-LO.TXT", "<doc>", false},
    {"NOTES-~1.TXT", true, Outcome::kWritten, "notes-long.txt", "notes<doc>", false},
    {"new.txt", false, Outcome::kWritten, "NEW.TXT", "<doc>", false},
    // Device names whatever their extension and folder; no host file is made.
    {"lpt1", true, Outcome::kWritten, "", "", true},
    {"LPT1.", true, Outcome::kWritten, "", "", true},
    {"lpt1.txt", true, Outcome::kWritten, "", "", true},
    {"D:\\DOCS\\OLD\\PRN", true, Outcome::kWritten, "", "", true},
    {"nul", true, Outcome::kWritten, "", "", false},
    {"NUL.DAT", true, Outcome::kWritten, "", "", false},
    // Neither a regular file nor a device.
    {"C:\\DEV\\TTY", false, Outcome::kRefused, "", "", false},
    {"C:\\DEV\\ZERO", false, Outcome::kRefused, "", "", false},
    {"pipe", false, Outcome::kRefused, "", "", false},
    {"socket", false, Outcome::kRefused, "", "", false},
    {"nowhere", false, Outcome::kRefused, "", "", false},  // a link that leads nowhere
    {"old", false, Outcome::kRefused, "", "", false},      // a directory
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << '"' << c.typed << '"';
}

class HostCopyTargets : public HostCopyTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(HostCopyTargets, TheNameTypedIsTheTargetWritten) {
  const TargetCase& c = GetParam();
  WriteHostFile(docs + "/VERYLONG.TXT", "old");
  WriteHostFile(docs + "/notes-long.txt", "notes");
  ASSERT_EQ(mkfifo((docs + "/pipe").c_str(), 0666), 0);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string socketPath = docs + "/socket";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(symlink((root + "/missing/file").c_str(), (docs + "/nowhere").c_str()), 0);
  ScopedEnv lpt1("KIVO_LPT1", printed);
  Start();

  Copy(c.typed, "a");
  close(listener);
  if (c.outcome == Outcome::kRefused) {
    // Refused before any question (the refusal's wait takes the answer key).
    EXPECT_NE(StatusRow().find("Invalid file name; try Alt-C again with new name"),
              std::string::npos)
        << StatusRow();
    EXPECT_EQ(sm.display.beeps, 1);
  } else {
    EXPECT_EQ(sm.keyboard.Empty(), c.asked) << c.typed;
    EXPECT_EQ(StatusRow().find("Invalid file name"), std::string::npos) << StatusRow();
  }
  std::string expected = c.expected;
  size_t doc = expected.find("<doc>");
  if (doc != std::string::npos) expected.replace(doc, 5, kDocument);
  if (*c.written) {
    EXPECT_EQ(ReadHostFile(docs + "/" + c.written), expected) << c.typed;
  }
  EXPECT_EQ(ReadHostFile(printed), c.printer ? kDocument : "<missing>") << c.typed;
  // Nothing else appeared in the folder: no file named after a device, no file not asked about.
  std::vector<std::string> names;
  for (const DirectoryEntry& e : ListDirectory(docs)) names.push_back(e.hostName);
  std::vector<std::string> before = {"NOTES-LO.TXT", "NEW.TXT", "VERYLONG.TXT", "notes-long.txt",
                                     "nowhere",      "old",     "pipe",         "socket"};
  for (const std::string& name : names) {
    bool known = false;
    for (const std::string& b : before) known = known || b == name;
    EXPECT_TRUE(known) << "made " << name << " for " << c.typed;
    if (name == "NOTES-LO.TXT" || name == "NEW.TXT") {
      EXPECT_EQ(name, c.written);
    }
  }
  EXPECT_EQ(ReadHostFile(docs + "/notes-long.txt"),
            std::string(c.written) == "notes-long.txt" ? expected : "notes");
}

// The typed name in the test's name, letters and digits only.
std::string CaseName(const ::testing::TestParamInfo<TargetCase>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (const char* c = info.param.typed; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Names, HostCopyTargets, ::testing::ValuesIn(kTargetCases), CaseName);

// The running executable under every name that reaches it: the refusal, and the viewer goes
// on with the executable unchanged.
TEST_F(HostCopyTest, TheExecutableIsRefusedThroughEveryLink) {
  std::string exe = Executable();
  ASSERT_FALSE(exe.empty());
  std::string exeDirectory = Directory(exe);
  std::string parent = Directory(exeDirectory);
  ASSERT_EQ(symlink(exe.c_str(), (docs + "/self.exe").c_str()), 0);
  ASSERT_EQ(symlink(exeDirectory.c_str(), (root + "/linked").c_str()), 0);
  bool hardLinked = link(exe.c_str(), (docs + "/hard.exe").c_str()) == 0;
  // E: holds the executable's folder, F: is that folder itself: the program's path is on F:.
  Start(";E=" + parent + ";F=" + exeDirectory);
  std::string program = dos->GetProgramPath();
  ASSERT_EQ(program.substr(0, 3), "F:\\");
  std::string exeName = LastLevel(program);
  std::string exeFolder = DosNameIn(parent, LastLevel(exeDirectory));
  ASSERT_FALSE(exeFolder.empty());

  struct stat before;
  ASSERT_EQ(stat(exe.c_str(), &before), 0);
  std::vector<std::string> names = {"self.exe", "D:\\LINKED\\" + exeName,
                                    "E:\\" + exeFolder + "\\" + exeName, program};
  if (hardLinked) names.push_back("hard.exe");
  for (const std::string& name : names) {
    ASSERT_LE(name.size(), 40u) << name;  // what the field takes
    sm.display.beeps = 0;
    Copy(name, "o");
    EXPECT_NE(StatusRow().find("Invalid file name"), std::string::npos) << name << StatusRow();
    EXPECT_EQ(sm.display.beeps, 1) << name;
    // The refusal's wait took the answer key: nothing asked about the executable.
    EXPECT_TRUE(sm.keyboard.Empty()) << name;
  }
  struct stat after;
  ASSERT_EQ(stat(exe.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  // A copy of the executable's bytes elsewhere is an ordinary file.
  Copy("other.exe", "");
  EXPECT_EQ(ReadHostFile(docs + "/OTHER.EXE"), kDocument);
}

}  // namespace
}  // namespace kivo
