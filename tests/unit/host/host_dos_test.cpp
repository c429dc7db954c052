// The host DOS personality on a temporary tree mapped as drive D: with the process working
// in its DOCS directory: names, aliases, the guarded services, files, devices, program path.
#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/host/host_devices.h"
#include "platform/host/host_paths.h"
#include "support/host_files.h"
#include "support/scoped_env.h"

namespace kivo {
namespace {

struct HostFailure {
  std::string text;
  std::string module;
};

class ThrowingRuntime : public Runtime {
 public:
  [[noreturn]] void Fail(std::string_view text, std::string_view module, uint16_t) override {
    throw HostFailure{std::string(text), std::string(module)};
  }
  [[noreturn]] void EndProgram() override { throw HostFailure{"end", ""}; }
};

std::string WorkingDirectory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? cwd : "";
}

class HostDosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kivo-host-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(pattern, resolved), nullptr);
    root = resolved;
    mkdir((root + "/docs").c_str(), 0777);
    mkdir((root + "/docs/old").c_str(), 0777);
    mkdir((root + "/Old Stuff").c_str(), 0777);
    WriteHostFile(root + "/docs/readme.txt", "readme\r\n");
    WriteHostFile(root + "/docs/NOTES.TXT", "capitals");
    WriteHostFile(root + "/docs/Notes.txt", "mixed");
    WriteHostFile(root + "/docs/My-Project.Notes", "project");
    WriteHostFile(root + "/KIVO.INI", "[x]");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd = cwd;
    ASSERT_EQ(chdir((root + "/docs").c_str()), 0);
    drives = std::make_unique<ScopedEnv>("KIVO_DRIVES", ("D=" + root).c_str());
    char arg0[] = "kivo", arg1[] = "/m", arg2[] = "x";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    dos = std::make_unique<HostDos>(runtime, 3, argv);
  }

  void TearDown() override {
    dos.reset();
    ASSERT_EQ(chdir(savedCwd.c_str()), 0);
    std::string command = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // The failure text of running f, or "" when it does not fail.
  std::string FailureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const HostFailure& failure) {
      EXPECT_EQ(failure.module, "KIVOINCL");
      return failure.text;
    }
    return {};
  }

  // FailureOf in a child process without root's rights: as the user nobody when the test
  // runs as root (permissions do not bind root), as the test's own user otherwise.
  std::string FailureAsUnprivileged(const std::function<void()>& f) {
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* nobody = getpwnam("nobody")) {
      uid = nobody->pw_uid;
      gid = nobody->pw_gid;
    }
    int fds[2];
    if (pipe(fds) != 0) return "<no pipe>";
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string result;
      if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
        result = "<setuid failed>";
      } else if (geteuid() == 0) {
        result = "<still root>";
      } else {
        try {
          f();
        } catch (const HostFailure& failure) {
          result = failure.text + (failure.module == "KIVOINCL" ? "" : " in " + failure.module);
        }
      }
      ssize_t written = write(fds[1], result.data(), result.size());
      _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string result;
    char chunk[256];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
      result.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int raw = 0;
    EXPECT_EQ(waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "child status " << raw;
    return result;
  }

  std::string root;
  std::string savedCwd;
  ThrowingRuntime runtime;
  std::unique_ptr<ScopedEnv> drives;
  std::unique_ptr<HostDos> dos;
};

TEST_F(HostDosTest, CurrentDriveAndDirectoryFollowTheWorkingDirectory) {
  EXPECT_EQ(dos->GetCurrentDrive(), "D");
  EXPECT_EQ(dos->GetCurrentDirectory(""), "\\DOCS");
  EXPECT_EQ(dos->GetCurrentDirectory("d"), "\\DOCS");
  EXPECT_EQ(dos->GetCurrentDirectory("C"), "\\");
  EXPECT_EQ(dos->GetCurrentDirectory("Q"), "");
  dos->SetCurrentDrive("Q");
  EXPECT_EQ(dos->GetCurrentDrive(), "D");
  EXPECT_EQ(WorkingDirectory(), root + "/docs");
  EXPECT_EQ(dos->CommandTail(), "/m x");
  int16_t major = 0, minor = 0;
  dos->GetDosVersion(major, minor);
  EXPECT_EQ(major, 6);
  EXPECT_EQ(minor, 22);
  dos->SetExitCode(0x101);
  EXPECT_EQ(dos->ExitCode(), 1);
  dos->SetExitCode(-1);
  EXPECT_EQ(dos->ExitCode(), 255);
}

TEST_F(HostDosTest, SelectingADriveMovesToItsRememberedDirectory) {
  dos->SetCurrentDrive("c:");
  EXPECT_EQ(dos->GetCurrentDrive(), "C");
  EXPECT_EQ(WorkingDirectory(), "/");
  EXPECT_EQ(dos->GetCurrentDirectory("D"), "\\DOCS");  // D: keeps its own directory
  dos->SetCurrentDrive("D");
  EXPECT_EQ(WorkingDirectory(), root + "/docs");
  EXPECT_EQ(dos->GetCurrentDirectory("C"), "\\");
}

TEST_F(HostDosTest, TheWorkingDirectoryShowsInDosNames) {
  mkdir((root + "/my-projects").c_str(), 0777);
  ASSERT_EQ(chdir((root + "/my-projects").c_str()), 0);
  EXPECT_EQ(dos->GetCurrentDrive(), "D");
  EXPECT_EQ(dos->GetCurrentDirectory(""), "\\MY-PRO~1");
  ASSERT_EQ(chdir((root + "/Old Stuff").c_str()), 0);
  EXPECT_EQ(dos->GetCurrentDirectory("D"), "\\OLDSTU~1");
  ASSERT_EQ(chdir("/"), 0);  // the longest mapped prefix of "/" is C:
  EXPECT_EQ(dos->GetCurrentDrive(), "C");
  EXPECT_EQ(dos->GetCurrentDirectory("D"), "\\OLDSTU~1");
}

// Listings of a directory that has not changed for a while are reused; a change since then
// is seen (the entry's alias resolves) all the same.
TEST_F(HostDosTest, AReusedListingFollowsALaterChangeOfItsDirectory) {
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root + "/docs").c_str(), old, 0), 0);
  EXPECT_TRUE(dos->FileExists("MY-PRO~1.NOT"));
  EXPECT_FALSE(dos->FileExists("LATERL~1.TXT"));
  WriteHostFile(root + "/docs/later long name.txt", "later");
  EXPECT_TRUE(dos->FileExists("LATERL~1.TXT"));
  EXPECT_TRUE(dos->FileExists("MY-PRO~1.NOT"));
}

struct NameCase {
  const char* dosName;
  const char* hostName;  // below the tree's root
};

const NameCase kNameCases[] = {
    {"D:\\DOCS\\README.TXT", "/docs/readme.txt"},
    {"readme.txt", "/docs/readme.txt"},
    {"d:/docs/ReadMe.Txt", "/docs/readme.txt"},
    {"NOTES.TXT", "/docs/NOTES.TXT"},  // exact case first
    {"Notes.txt", "/docs/Notes.txt"},
    {"notes.txt", "/docs/NOTES.TXT"},    // then ignoring case, the first in byte order
    {"NOTES~1.TXT", "/docs/NOTES.TXT"},  // names differing by case only get aliases
    {"notes~2.txt", "/docs/Notes.txt"},
    {"README.TXT.", "/docs/readme.txt"},  // a final "." is no part of the name
    {"MY-PRO~1.NOT", "/docs/My-Project.Notes"},
    {"my-project.notes", "/docs/My-Project.Notes"},  // a long name ignoring case
    {"..\\OLDSTU~1", "/Old Stuff"},
    {"\\OLD STUFF\\New File.txt", "/Old Stuff/New File.txt"},
    {"OLD\\..\\.\\NEW.TXT", "/docs/NEW.TXT"},  // a new name as the DOS path gives it
    {"new long name.text", "/docs/new long name.text"},
    {"D:\\", ""},
};

class HostDosNames : public HostDosTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HostDosNames, ResolveToHostNames) {
  EXPECT_EQ(dos->HostPath(GetParam().dosName), root + GetParam().hostName);
}

INSTANTIATE_TEST_SUITE_P(Names, HostDosNames, ::testing::ValuesIn(kNameCases));

TEST_F(HostDosTest, HostPathsShowInDosForm) {
  EXPECT_EQ(dos->DosPath(root + "/docs/Notes.txt"), "D:\\DOCS\\NOTES~2.TXT");
  EXPECT_EQ(dos->DosPath(root + "/docs/readme.txt"), "D:\\DOCS\\README.TXT");
  EXPECT_EQ(dos->DosPath(root + "/docs/My-Project.Notes"), "D:\\DOCS\\MY-PRO~1.NOT");
  EXPECT_EQ(dos->DosPath(root), "D:\\");
  EXPECT_EQ(dos->DosPath("/"), "C:\\");
}

struct ExistsCase {
  const char* name;
  bool file;
  bool directory;
};

const ExistsCase kExistsCases[] = {
    {"README.TXT", true, false},
    {"D:\\KIVO.INI", true, false},
    {"..\\kivo.ini", true, false},
    {"MY-PRO~1.NOT", true, false},
    {"D:\\DOCS", false, true},
    {"old", false, true},
    {"D:\\OLDSTU~1", false, true},
    {"D:\\DOCS\\", false, false},
    {"D:\\..", false, false},
    {"D:", false, true},
    {"d:\\", false, true},
    {"\\", false, true},
    {"/", false, false},  // not the form "\\": a search, which a root does not answer
    {"old\\..", false, true},
    {"C:", false, true},
    {"Q:", false, false},
    {"Q:\\KIVO.INI", false, false},
    {"*.*", false, false},
    {"READ?E.TXT", false, false},
    {"D:\\DOC*", false, false},
    {"", false, false},
    {"MISSING.TXT", false, false},
    {"A|B", false, false},
    {"NUL", true, false},
    {"lpt1:", true, false},
    {"D:\\DOCS\\OLD\\NUL", true, false},  // a device is in every directory that exists
    {"D:\\NODIR\\NUL", false, false},
};

class HostDosExists : public HostDosTest, public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(HostDosExists, FileAndDirectoryTests) {
  const ExistsCase& c = GetParam();
  EXPECT_EQ(dos->FileExists(c.name), c.file) << c.name;
  EXPECT_EQ(dos->DirectoryExists(c.name), c.directory) << c.name;
  EXPECT_EQ(dos->GetCurrentDrive(), "D");
}

INSTANTIATE_TEST_SUITE_P(Names, HostDosExists, ::testing::ValuesIn(kExistsCases));

// A name is cut at 79 characters, as DOS's path buffer cuts it (the program's own path is the
// exception, tests/e2e): a file deeper than that is not found by its whole name.
TEST_F(HostDosTest, NamesPast79CharactersAreCutAsDosCutsThem) {
  std::string host = root;
  std::string dosName = "D:";
  for (int i = 0; i < 12; ++i) {
    host += "/level" + std::to_string(i);
    dosName += "\\LEVEL" + std::to_string(i);
    mkdir(host.c_str(), 0777);
  }
  WriteHostFile(host + "/deep.txt", "deep");
  dosName += "\\DEEP.TXT";
  ASSERT_GT(dosName.size(), 79u);
  EXPECT_FALSE(dos->FileExists(dosName));
  EXPECT_EQ(FailureOf([&] { dos->Open(dosName, FileMode::Binary); }), "File not found");
}

TEST_F(HostDosTest, OutputCreatesUnderTheGivenNameAndReadsBack) {
  int h = dos->Open("D:\\DOCS\\OUT.TXT", FileMode::Output);
  dos->Write(h, "one\r\ntwo\nthree\rfour");
  dos->Close(h);
  EXPECT_EQ(ReadHostFile(root + "/docs/OUT.TXT"), "one\r\ntwo\nthree\rfour");

  h = dos->Open("out.txt", FileMode::Binary);
  EXPECT_EQ(dos->Length(h), 19);
  char buffer[8];
  EXPECT_EQ(dos->ReadAt(h, 16, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "four");
  EXPECT_EQ(FailureOf([&] { dos->ReadAt(h, 0, buffer, 1); }), "Illegal function call");
  dos->Close(h);

  h = dos->Open("OUT.TXT", FileMode::Input);
  std::vector<std::string> lines;
  std::string line;
  while (dos->ReadLine(h, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(FailureOf([&] { dos->Write(h, "x"); }), "Illegal function call");
  dos->CloseAll();
}

TEST_F(HostDosTest, ReadLineStopsAtCtrlZ) {
  WriteHostFile(root + "/docs/z.txt", std::string("a\r\nb\x1a"
                                                  "c\r\n"));
  int h = dos->Open("Z.TXT", FileMode::Input);
  std::string line;
  ASSERT_TRUE(dos->ReadLine(h, line));
  EXPECT_EQ(line, "a");
  ASSERT_TRUE(dos->ReadLine(h, line));
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(dos->ReadLine(h, line));
  dos->Close(h);
}

// Lines far longer than a read, and line ends split across reads (a CR as the last byte
// read, its LF the first of the next read) come out whole.
TEST_F(HostDosTest, ReadLineJoinsLongLinesAcrossReads) {
  const std::string longLine(3'000'000, 'L');
  std::string text = longLine + "\r\n";
  text += std::string(4096 - text.size() % 4096 - 1, 'c') + "\r\nnext\rlast";
  WriteHostFile(root + "/docs/long.txt", text);
  int h = dos->Open("LONG.TXT", FileMode::Input);
  std::vector<std::string> lines;
  std::string line;
  while (dos->ReadLine(h, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1].size(), 4096 - (longLine.size() + 2) % 4096 - 1);
  EXPECT_EQ(lines[2], "next");
  EXPECT_EQ(lines[3], "last");
  dos->Close(h);
}

TEST_F(HostDosTest, AppendWritesFromTheFirstCtrlZAmongTheLast128Bytes) {
  std::string longText(200, 'x');
  struct {
    std::string before, after;
  } cases[] = {
      {"abc", "abcNEW"},
      {"abc\x1a\x1a", "abcNEW"},
      {"abc\x1a"
       "def",
       "abcNEW"},  // nothing after the mark survives
      {"\x1a", "NEW"},
      {"a\x1a" + longText, "a\x1a" + longText + "NEW"},
  };
  for (const auto& c : cases) {
    WriteHostFile(root + "/docs/log.txt", c.before);
    int h = dos->Open("LOG.TXT", FileMode::Append);
    dos->Write(h, "NEW");
    dos->Close(h);
    EXPECT_EQ(ReadHostFile(root + "/docs/log.txt"), c.after);
  }
  int h = dos->Open("FRESH.LOG", FileMode::Append);
  dos->Write(h, "x");
  dos->Close(h);
  EXPECT_EQ(ReadHostFile(root + "/docs/FRESH.LOG"), "x");
}

struct OpenFailureCase {
  const char* name;
  FileMode mode;
  const char* text;
};

const OpenFailureCase kOpenFailures[] = {
    {"MISSING.TXT", FileMode::Binary, "File not found"},
    {"D:\\MISSING.TXT", FileMode::Input, "File not found"},
    {"D:\\NODIR\\X.TXT", FileMode::Output, "Path not found"},
    {"D:\\DOCS\\README.TXT\\X", FileMode::Output, "Path not found"},
    {"Q:\\X.TXT", FileMode::Output, "Path not found"},
    {"A|B.TXT", FileMode::Output, "Bad file name"},
    {"A<B", FileMode::Output, "Bad file name"},
    {"A\x01"
     "B",
     FileMode::Append, "Bad file name"},
    {"*.TXT", FileMode::Input, "Bad file name"},
    {"", FileMode::Output, "Bad file name"},
    {"D:\\DOCS", FileMode::Output, "Permission denied"},
    {"D:\\DOCS", FileMode::Binary, "Permission denied"},
};

class HostDosOpenFailure : public HostDosTest,
                           public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(HostDosOpenFailure, FailsWithTheDosText) {
  const OpenFailureCase& c = GetParam();
  EXPECT_EQ(FailureOf([&] { dos->Open(c.name, c.mode); }), c.text) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Names, HostDosOpenFailure, ::testing::ValuesIn(kOpenFailures));

TEST_F(HostDosTest, UnwritableDirectoryIsPermissionDenied) {
  // The user can reach both directories; only the unwritable one refuses a new file.
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod((root + "/docs").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/docs/new").c_str(), 0777), 0);
  ASSERT_EQ(chmod((root + "/docs/new").c_str(), 0777), 0);
  ASSERT_EQ(chmod((root + "/docs/old").c_str(), 0555), 0);
  EXPECT_EQ(FailureAsUnprivileged([&] { dos->Close(dos->Open("NEW\\X.TXT", FileMode::Output)); }),
            "");
  EXPECT_EQ(FailureAsUnprivileged([&] { dos->Open("OLD\\X.TXT", FileMode::Output); }),
            "Permission denied");
  chmod((root + "/docs/old").c_str(), 0777);
}

// Only a regular file is a file: FileExists answers no for a FIFO or a device, and opening
// one by its DOS name fails at once instead of waiting for a writer or reading for ever.
TEST_F(HostDosTest, OnlyRegularFilesAreFilesAndNothingBlocks) {
  ASSERT_EQ(mkfifo((root + "/docs/pipe").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/zero", (root + "/docs/zero").c_str()), 0);
  ASSERT_EQ(symlink("readme.txt", (root + "/docs/link.txt").c_str()), 0);
  EXPECT_FALSE(dos->FileExists("PIPE"));
  EXPECT_FALSE(dos->FileExists("ZERO"));
  EXPECT_FALSE(dos->FileExists("C:\\DEV\\NULL"));
  EXPECT_TRUE(dos->FileExists("LINK.TXT"));
  for (FileMode mode : {FileMode::Input, FileMode::Binary, FileMode::Output, FileMode::Append}) {
    EXPECT_EQ(FailureOf([&] { dos->Open("PIPE", mode); }), "Bad file name");
    EXPECT_EQ(FailureOf([&] { dos->Open("ZERO", mode); }), "Bad file name");
  }
  EXPECT_TRUE(dos->IsCopyTarget("LINK.TXT"));
  EXPECT_TRUE(dos->IsCopyTarget("NEW.TXT"));
  EXPECT_TRUE(dos->IsCopyTarget("OLD\\LPT1.TXT"));
  EXPECT_FALSE(dos->IsCopyTarget("NODIR\\LPT1"));
  EXPECT_FALSE(dos->IsCopyTarget("PIPE"));
  EXPECT_FALSE(dos->IsCopyTarget("ZERO"));
  EXPECT_FALSE(dos->IsCopyTarget("OLD"));
  EXPECT_FALSE(dos->IsCopyTarget(dos->GetProgramPath()));
  dos->CloseAll();
}

// A write that the file system refuses for its size (a file-size limit, with SIGXFSZ ignored
// so that the write fails instead of ending the process) is "Disk full".
TEST_F(HostDosTest, AWriteBeyondTheFileSizeLimitIsDiskFull) {
  struct sigaction ignore = {}, saved;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  for (FileMode mode : {FileMode::Output, FileMode::Append}) {
    int h = dos->Open("FULL.TXT", mode);
    struct rlimit small = {4, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string failure = FailureOf([&] { dos->Write(h, "more than four bytes"); });
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(failure, "Disk full");
    dos->Close(h);
  }
  sigaction(SIGXFSZ, &saved, nullptr);
}

TEST_F(HostDosTest, ProgramPathOpensTheRunningExecutable) {
  std::string path = dos->GetProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.substr(1, 2), ":\\");
  for (char c : path) EXPECT_FALSE(c >= 'a' && c <= 'z') << path;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(dos->HostPath(path), std::string(exe, static_cast<size_t>(n)));  // aliases resolve
  EXPECT_TRUE(dos->FileExists(path));
  int h = dos->Open(path, FileMode::Binary);
  char magic[4];
  ASSERT_EQ(dos->ReadAt(h, 1, magic, 4), 4);
  EXPECT_EQ(std::string(magic, 4),
            "\x7f"
            "ELF");
  struct stat st;
  ASSERT_EQ(stat("/proc/self/exe", &st), 0);
  EXPECT_EQ(dos->Length(h), st.st_size);
  dos->Close(h);
}

TEST_F(HostDosTest, MappedPrintersWriteToFilesAndCommands) {
  std::string printed = root + "/printed.out";
  std::string piped = root + "/piped.out";
  ScopedEnv lpt1("KIVO_LPT1", printed.c_str());
  ScopedEnv lpt3("KIVO_LPT3", ("|tee -a  " + piped).c_str());
  for (const char* name : {"LPT1:BIN", "prn", "LPT1:", "..\\OLD STUFF\\lpt1"}) {
    int h = dos->Open(name, FileMode::Output);
    dos->Write(h, std::string(name) + ";");
    dos->Close(h);
  }
  // Each job appends; PRN is LPT1.
  EXPECT_EQ(ReadHostFile(printed), "LPT1:BIN;prn;LPT1:;..\\OLD STUFF\\lpt1;");
  for (int job = 0; job < 2; ++job) {
    int h = dos->Open("LPT3", FileMode::Output);
    dos->Write(h, "raw\x0c");
    dos->Write(h, std::string(1, static_cast<char>('0' + job)));
    dos->Close(h);
  }
  EXPECT_EQ(ReadHostFile(piped),
            "raw\x0c"
            "0raw\x0c"
            "1");
  EXPECT_EQ(FailureOf([&] { dos->Open("D:\\NODIR\\LPT1", FileMode::Output); }), "Path not found");
}

// COM1 to COM4 and AUX are DOS devices too, connected through the environment as printers
// are: AUX is COM1, and a port without a setting is not connected, with the hint that
// connects it.
TEST_F(HostDosTest, SerialPortsAreConnectedLikePrinters) {
  std::string serial = root + "/serial.out";
  {
    ScopedEnv com1("KIVO_COM1", serial.c_str());
    for (const char* name : {"COM1:BIN", "aux", "com1.txt", "..\\OLD STUFF\\AUX:"}) {
      EXPECT_TRUE(dos->IsCopyTarget(name)) << name;
      int h = dos->Open(name, FileMode::Output);
      dos->Write(h, std::string(name) + ";");
      dos->Close(h);
    }
    EXPECT_EQ(ReadHostFile(serial), "COM1:BIN;aux;com1.txt;..\\OLD STUFF\\AUX:;");
  }
  struct Unconnected {
    const char* name;
    const char* note;
  };
  const Unconnected cases[] = {
      {"COM2", "COM2 is not connected; KIVO_COM2=FILE or KIVO_COM2='|COMMAND' connects it."},
      {"com4:", "COM4 is not connected; KIVO_COM4=FILE or KIVO_COM4='|COMMAND' connects it."},
      {"AUX", "AUX is not connected; KIVO_COM1=FILE or KIVO_COM1='|COMMAND' connects it."}};
  ScopedEnv com1("KIVO_COM1", nullptr);
  ScopedEnv com2("KIVO_COM2", nullptr);
  ScopedEnv com4("KIVO_COM4", nullptr);
  for (const Unconnected& c : cases) {
    EXPECT_EQ(FailureOf([&] {
                int h = dos->Open(c.name, FileMode::Output);
                dos->Write(h, "x");
              }),
              "Device timeout")
        << c.name;
    EXPECT_EQ(dos->FailureNote(), c.note);
    dos->CloseAll();
  }
  // COM5 is no device: a file of that name.
  int h = dos->Open("COM5", FileMode::Output);
  dos->Write(h, "file");
  dos->Close(h);
  EXPECT_EQ(ReadHostFile(root + "/docs/COM5"), "file");
}

TEST_F(HostDosTest, ARelativePrinterPathIsFoundFromTheStartingDirectory) {
  ScopedEnv lpt2("KIVO_LPT2", "printer.out");
  dos->SetCurrentDrive("C");
  int h = dos->Open("LPT2", FileMode::Append);
  dos->Write(h, "page");
  dos->Close(h);
  EXPECT_EQ(ReadHostFile(root + "/docs/printer.out"), "page");
}

TEST_F(HostDosTest, NulDiscards) {
  int h = dos->Open("NUL", FileMode::Output);
  dos->Write(h, "gone");
  dos->Close(h);
  h = dos->Open("nul:", FileMode::Input);
  std::string line;
  EXPECT_FALSE(dos->ReadLine(h, line));
  dos->Close(h);
  EXPECT_FALSE(dos->FileExists(root + "/docs/NUL"));
}

// The job to a printer that cannot take it fails at the first write (the open succeeds, as
// DOS opens a printer without asking it), or at the close when the command fails the job. The
// failure note names where the printer goes, why that failed, and the setting that changes it.
TEST_F(HostDosTest, APrinterThatCannotTakeTheJobIsDeviceTimeout) {
  std::string emptyDir = root + "/empty";
  mkdir(emptyDir.c_str(), 0777);
  auto printJob = [&](const char* device, size_t size) {
    return FailureOf([&] {
      int h = dos->Open(device, FileMode::Output);
      dos->Write(h, std::string(size, 'x'));
      dos->Close(h);
    });
  };
  const std::string elsewhere = "; KIVO_LPT2=FILE or KIVO_LPT2='|COMMAND' sends it elsewhere.";
  {
    // The default spooler, with no lp on the PATH.
    ScopedEnv lpt1("KIVO_LPT1", nullptr);
    ScopedEnv path("PATH", emptyDir.c_str());
    EXPECT_EQ(printJob("LPT1", 10), "Device timeout");
    EXPECT_EQ(dos->FailureNote(),
              "LPT1 goes to `lp -o raw`, which is not installed; KIVO_LPT1=FILE or "
              "KIVO_LPT1='|COMMAND' sends it elsewhere.");
    EXPECT_EQ(printJob("PRN:", 10), "Device timeout");
    EXPECT_EQ(dos->FailureNote().substr(0, 29), "PRN goes to `lp -o raw`, whic");
    int h = dos->Open("LPT1:BIN", FileMode::Output);  // nothing written, nothing to refuse
    dos->Close(h);
  }
  {
    ScopedEnv lpt4("KIVO_LPT4", nullptr);  // not mapped at all
    EXPECT_EQ(printJob("LPT4:BIN", 10), "Device timeout");
    EXPECT_EQ(dos->FailureNote(),
              "LPT4 is not connected; KIVO_LPT4=FILE or KIVO_LPT4='|COMMAND' connects it.");
  }
  {
    ScopedEnv lpt2("KIVO_LPT2", "/nonexistent-dir/printer");
    EXPECT_EQ(printJob("LPT2", 10), "Device timeout");
    EXPECT_EQ(dos->FailureNote(),
              "LPT2 goes to /nonexistent-dir/printer (KIVO_LPT2), which cannot be opened: No such "
              "file or directory" +
                  elsewhere);
  }
  {
    ScopedEnv lpt2("KIVO_LPT2", "|no-such-print-command-kivo -x");
    EXPECT_EQ(printJob("LPT2", 10), "Device timeout");
    EXPECT_EQ(dos->FailureNote(),
              "LPT2 goes to `no-such-print-command-kivo -x` (KIVO_LPT2), which is not installed" +
                  elsewhere);
  }
  {
    // A command that ends without reading fails by its exit status, whatever the size.
    ScopedEnv lpt2("KIVO_LPT2", "|false");
    EXPECT_EQ(printJob("LPT2", 10), "Device timeout");
    EXPECT_EQ(printJob("LPT2", 1000000), "Device timeout");
    EXPECT_EQ(dos->FailureNote(),
              "LPT2 goes to `false` (KIVO_LPT2), which ended with status 1" + elsewhere);
  }
  {
    // A FIFO nobody reads is not waited for.
    std::string fifo = root + "/printer.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ScopedEnv lpt2("KIVO_LPT2", fifo.c_str());
    EXPECT_EQ(printJob("LPT2", 10), "Device timeout");
  }
  dos->CloseAll();
}

// The same job gives the same result every time: a command is judged by its exit status once
// every byte was offered, so one that ends early with status 0 has taken the job.
TEST_F(HostDosTest, ACommandsJobIsJudgedByItsExitStatus) {
  struct Case {
    const char* command;
    size_t size;
    bool ok;
  };
  const Case cases[] = {
      {"|true", 10, true},      {"|true", 1000000, true}, {"|head -c 1", 1000000, true},
      {"|cat", 1000000, true},  {"|false", 10, false},    {"|ls /nonexistent-kivo", 10, false},
      {"|head -c 1", 10, true},
  };
  for (const Case& c : cases) {
    ScopedEnv lpt3("KIVO_LPT3", c.command);
    for (int run = 0; run < 20; ++run) {
      std::string failure = FailureOf([&] {
        int h = dos->Open("LPT3", FileMode::Output);
        dos->Write(h, std::string(c.size / 2, 'x'));
        dos->Write(h, std::string(c.size - c.size / 2, 'y'));
        dos->Close(h);
      });
      ASSERT_EQ(failure, c.ok ? "" : "Device timeout") << c.command << " " << c.size;
    }
  }
}

// A printer that takes nothing, or a command that does not end after the last byte, fails the
// job after the timeout (shortened here) and the command is ended; nothing waits for ever.
TEST_F(HostDosTest, APrinterThatHangsIsDeviceTimeoutAndTheCommandIsEnded) {
  std::string pidFile = root + "/command.pid";
  struct Case {
    std::string script;  // run by sh; writes its pid first
    size_t size;
    int timeoutMilliseconds;
    std::string problem;
  };
  // A command that never reads or never ends fails the same way however slowly it starts.
  // The one that takes the bytes must be scheduled to take them: its timeout leaves room for
  // a busy machine.
  const Case cases[] = {
      {"exec sleep 600", 10, 200, "which had not ended 200 milliseconds after the last byte"},
      {"exec sleep 600", 1000000, 200, "which took no bytes for 200 milliseconds"},
      {"cat >/dev/null; exec sleep 600", 1000000, 2000,
       "which had not ended 2 seconds after the last byte"},
  };
  for (const Case& c : cases) {
    unlink(pidFile.c_str());
    dos->SetPrinterTimeout(c.timeoutMilliseconds);
    // The words of a printer command are split at blanks, so the script goes through a file.
    std::string script = root + "/printer.sh";
    WriteHostFile(script, "echo $$ > " + pidFile + ".new && mv " + pidFile + ".new " + pidFile +
                              "\n" + c.script + "\n");
    ScopedEnv lpt2("KIVO_LPT2", ("|sh " + script).c_str());
    std::string failure = FailureOf([&] {
      int h = dos->Open("LPT2", FileMode::Output);
      // The first byte starts the command; the rest follows once it runs, so that its
      // ending is seen in its pid.
      dos->Write(h, "x");
      for (int i = 0; i < 3000 && access(pidFile.c_str(), F_OK) != 0; ++i) usleep(10000);
      dos->Write(h, std::string(c.size - 1, 'x'));
      dos->Close(h);
    });
    EXPECT_EQ(failure, "Device timeout") << c.script;
    EXPECT_NE(dos->FailureNote().find(c.problem), std::string::npos) << dos->FailureNote();
    int pid = std::atoi(ReadHostFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_NE(kill(pid, 0), 0) << "the command still runs: " << c.script;
    dos->CloseAll();
  }
}

struct DosNameCase {
  std::vector<std::string> hostNames;
  std::vector<std::string> dosNames;  // in byte order of the host names
};

const DosNameCase kDosNameCases[] = {
    {{"readme.txt"}, {"README.TXT"}},
    {{"Makefile"}, {"MAKEFILE"}},
    {{"My-Project.Notes"}, {"MY-PRO~1.NOT"}},
    {{"NOTES.TXT", "Notes.txt"}, {"NOTES~1.TXT", "NOTES~2.TXT"}},  // by case only: both aliased
    {{"notes.txt", "Notes.txt", "NOTES.TXT"}, {"NOTES~1.TXT", "NOTES~2.TXT", "NOTES~3.TXT"}},
    {{"Makefile", "makefile.am"}, {"MAKEFILE", "MAKEFILE.AM"}},  // other capitals: plain
    {{"MY-PRO~1.NOT", "My-Project.Notes"}, {"MY-PRO~1.NOT", "MY-PRO~2.NOT"}},
    {{"report 2024.txt", "report 2025.txt"}, {"REPORT~1.TXT", "REPORT~2.TXT"}},
    {{".bashrc"}, {"BASHRC~1"}},
    {{"a.tar.gz"}, {"ATAR~1.GZ"}},
    {{"name."}, {"NAME~1"}},
    {{"a+b=c[1].txt"}, {"A_B_C_~1.TXT"}},
    {{"\xc3\xa9t\xc3\xa9.txt"}, {"__T__~1.TXT"}},
};

class HostDosNameAssignment : public ::testing::TestWithParam<DosNameCase> {};

TEST_P(HostDosNameAssignment, PlainNamesAndStableAliases) {
  std::vector<DirectoryEntry> entries = AssignDosNames(GetParam().hostNames);
  std::vector<std::string> dosNames;
  for (const DirectoryEntry& e : entries) dosNames.push_back(e.dosName);
  EXPECT_EQ(dosNames, GetParam().dosNames);
  // The same listing in another order gives the same names.
  std::vector<std::string> reversed(GetParam().hostNames.rbegin(), GetParam().hostNames.rend());
  std::vector<DirectoryEntry> again = AssignDosNames(reversed);
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(again[i].dosName, entries[i].dosName);
}

INSTANTIATE_TEST_SUITE_P(Listings, HostDosNameAssignment, ::testing::ValuesIn(kDosNameCases));

TEST(HostDriveMap, CurrentDriveIsTheLongestMappedPrefix) {
  DriveMap plain = ReadDriveMap(nullptr, "/home/x");
  EXPECT_EQ(plain.roots.at('C'), "/");
  EXPECT_EQ(plain.currentDrive, 'C');
  EXPECT_EQ(plain.currentDirectory.at('C'), (std::vector<std::string>{"home", "x"}));

  DriveMap two = ReadDriveMap("C=/nonexistent-c;d=/nonexistent-d/", "/nonexistent-d/a/b");
  EXPECT_EQ(two.roots.at('C'), "/nonexistent-c");
  EXPECT_EQ(two.roots.at('D'), "/nonexistent-d");
  EXPECT_EQ(two.currentDrive, 'D');
  EXPECT_EQ(two.currentDirectory.at('D'), (std::vector<std::string>{"a", "b"}));

  // A working directory that no drive maps becomes the root of the first free letter.
  DriveMap unmapped = ReadDriveMap("C=/nonexistent-c", "/nonexistent-w");
  EXPECT_EQ(unmapped.currentDrive, 'D');
  EXPECT_EQ(unmapped.roots.at('D'), "/nonexistent-w");
  EXPECT_TRUE(unmapped.currentDirectory.at('D').empty());

  DriveMap noC = ReadDriveMap("C=;E=/nonexistent-e", "/nonexistent-e");
  EXPECT_EQ(noC.roots.count('C'), 0u);
  EXPECT_EQ(noC.currentDrive, 'E');
}

TEST(HostPrinterSetting, CommandsAndPaths) {
  // Words split at blanks, nothing a shell would read: quotes and $ stay as they are.
  PrinterTarget command = ParsePrinterSetting("|lp  -d \"office laser\" -o raw $HOME;x");
  EXPECT_TRUE(command.connected);
  EXPECT_EQ(command.argv,
            (std::vector<std::string>{"lp", "-d", "\"office", "laser\"", "-o", "raw", "$HOME;x"}));
  PrinterTarget path = ParsePrinterSetting("/dev/usb/lp0");
  EXPECT_TRUE(path.connected);
  EXPECT_TRUE(path.argv.empty());
  EXPECT_EQ(path.path, "/dev/usb/lp0");
  EXPECT_EQ(ParsePrinterSetting("out/print.txt", "/home/x").path, "/home/x/out/print.txt");
  EXPECT_FALSE(ParsePrinterSetting("").connected);
  EXPECT_FALSE(ParsePrinterSetting("|  ").connected);
}

struct DeviceCase {
  const char* name;
  const char* device;
  const char* directory;
};

const DeviceCase kDeviceCases[] = {
    {"lpt2:bin", "LPT2", ""},
    {"LPT1:", "LPT1", ""},
    {"PRN", "PRN", ""},
    {"nul:", "NUL", ""},
    {"C:NUL", "NUL", "C:"},
    {"c:\\docs\\Lpt3:BIN", "LPT3", "c:\\docs\\"},
    {"../nul", "NUL", "../"},
    {"LPT5", "", ""},
    {"NULL", "", ""},
    {"PRN\\X", "", ""},
    {"", "", ""},
    // The device whatever its extension and its folder.
    {"LPT1.TXT", "LPT1", ""},
    {"LPT1.", "LPT1", ""},
    {"lpt1.txt", "LPT1", ""},
    {"NUL.DAT", "NUL", ""},
    {"C:\\ANY\\DIR\\PRN", "PRN", "C:\\ANY\\DIR\\"},
    {"D:\\DOCS\\LPT2.", "LPT2", "D:\\DOCS\\"},
    {"prn.x.y", "PRN", ""},
    {"LPT1X.TXT", "", ""},
    {"XLPT1", "", ""},
    // The serial ports, AUX being COM1's other name.
    {"COM1", "COM1", ""},
    {"com4:bin", "COM4", ""},
    {"aux", "AUX", ""},
    {"AUX.TXT", "AUX", ""},
    {"C:\\DOCS\\COM2:", "COM2", "C:\\DOCS\\"},
    {"COM5", "", ""},
    {"COM0", "", ""},
    {"COM", "", ""},
    {"AUXX", "", ""},
};

class HostDeviceNames : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(HostDeviceNames, AreFoundInAnyDirectory) {
  std::string directory = "unset";
  EXPECT_EQ(DeviceName(GetParam().name, &directory), GetParam().device) << GetParam().name;
  if (*GetParam().device) {
    EXPECT_EQ(directory, GetParam().directory);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, HostDeviceNames, ::testing::ValuesIn(kDeviceCases));

// Every name the directory search gives for pattern: "name" or "name|shown".
std::vector<std::string> Found(HostDos& dos, std::string_view pattern) {
  std::vector<std::string> names;
  FoundFile found;
  for (bool more = dos.FindFirstFile(pattern, found); more; more = dos.FindNextFile(found))
    names.push_back(found.shownName.empty() ? found.name : found.name + "|" + found.shownName);
  return names;
}

// The search matches DOS names as DOS compares them and gives the host's names in byte order
// (capitals first, as ls lists them in the C locale); a name without wildcards is found as an open
// finds it, long names included. Dot files, folders, FIFOs and files named like devices are not
// listed by a pattern.
TEST_F(HostDosTest, TheDirectorySearchListsNormalFilesInNameOrder) {
  WriteHostFile(root + "/docs/.hidden.txt", "dot");
  WriteHostFile(root + "/docs/verylongname.text", "long");
  WriteHostFile(root + "/docs/a+b.txt", "refused character");
  WriteHostFile(root + "/docs/lpt1.txt", "a device's name");
  ASSERT_EQ(mkfifo((root + "/docs/pipe.txt").c_str(), 0666), 0);
  using Names = std::vector<std::string>;
  EXPECT_EQ(Found(*dos, "*.TXT"),
            (Names{"NOTES.TXT", "Notes.txt", "A_B~1.TXT|a+b.txt", "readme.txt"}));
  EXPECT_EQ(Found(*dos, "D:\\DOCS\\N*.T?T"), (Names{"NOTES.TXT", "Notes.txt"}));
  EXPECT_EQ(Found(*dos, "*.TEX"), (Names{"verylongname.text"}));
  EXPECT_EQ(Found(*dos, "VERYLONGNAME.TEXT"), (Names{"verylongname.text"}));
  EXPECT_EQ(Found(*dos, ".HIDDEN.TXT"), (Names{".hidden.txt"}));
  EXPECT_EQ(Found(*dos, "..\\*.*"), (Names{"KIVO.INI"}));
  EXPECT_EQ(Found(*dos, "README"), Names{});
  EXPECT_EQ(Found(*dos, "OLD"), Names{});  // a folder
  EXPECT_EQ(Found(*dos, "NOPE\\*.*"), Names{});
  EXPECT_EQ(Found(*dos, "PIPE.TXT"), Names{});
  FoundFile found;
  EXPECT_FALSE(dos->FindNextFile(found));
}

// The words of the command line that name files are taken as they are, blanks and case kept;
// options, patterns, list files, HELP and names of no file stay in the tail.
TEST_F(HostDosTest, WordsThatNameFilesComeApartFromTheTail) {
  WriteHostFile(root + "/docs/my notes.txt", "blanks");
  WriteHostFile(root + "/docs/help", "a file called help");
  std::vector<std::string> words = {"kivo",  "readme.txt", "/MONO", "my notes.txt", "@LIST",
                                    "*.txt", "nosuch.txt", "help",  "-1",           "NUL"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  HostDos withWords(runtime, static_cast<int>(argv.size()), argv.data());
  std::string fileWords, rest;
  withWords.FileWords(fileWords, rest);
  EXPECT_EQ(fileWords, std::string("readme.txt\0my notes.txt\0", 24));
  EXPECT_EQ(rest, "/MONO @LIST *.txt nosuch.txt help -1 NUL");
  dos->FileWords(fileWords, rest);
  EXPECT_EQ(fileWords, "");                                     // "/m" and "x" name no file
  EXPECT_EQ(rest, "/MONO @LIST *.txt nosuch.txt help -1 NUL");  // and rest is left as it was
}

// A file the program reads takes no copy, under any of its names, until it is closed.
TEST_F(HostDosTest, AFileOpenForReadingIsNoCopyTarget) {
  ASSERT_EQ(link((root + "/docs/readme.txt").c_str(), (root + "/docs/hard.txt").c_str()), 0);
  int handle = dos->Open("README.TXT", FileMode::Binary);
  EXPECT_FALSE(dos->IsCopyTarget("README.TXT"));
  EXPECT_FALSE(dos->IsCopyTarget("D:\\DOCS\\HARD.TXT"));
  EXPECT_TRUE(dos->IsCopyTarget("NOTES~2.TXT"));
  dos->Close(handle);
  EXPECT_TRUE(dos->IsCopyTarget("README.TXT"));
}

TEST_F(HostDosTest, FileTimeIsTheLocalTimeOfTheLastChange) {
  struct tm stamp = {};
  stamp.tm_year = 2026 - 1900;
  stamp.tm_mon = 11;
  stamp.tm_mday = 20;
  stamp.tm_hour = 10;
  stamp.tm_min = 7;
  stamp.tm_sec = 4;
  stamp.tm_isdst = -1;
  struct timeval times[2] = {{mktime(&stamp), 0}, {mktime(&stamp), 0}};
  ASSERT_EQ(utimes((root + "/docs/readme.txt").c_str(), times), 0);
  int handle = dos->Open("README.TXT", FileMode::Binary);
  EXPECT_EQ(dos->FileTime(handle),
            uint32_t{(46 << 9) | (12 << 5) | 20} << 16 | ((10 << 11) | (7 << 5) | 2));
  dos->Close(handle);
  EXPECT_EQ(dos->FileTime(dos->Open("NUL", FileMode::Output)), 0u);
  dos->CloseAll();
}

TEST_F(HostDosTest, AMemoryFileReadsLikeAFileAndTakesNoWrites) {
  int handle = dos->OpenMemoryFile("held in memory");
  EXPECT_EQ(dos->Length(handle), 14);
  char bytes[8] = {};
  EXPECT_EQ(dos->ReadAt(handle, 9, bytes, 8), 6);
  EXPECT_EQ(std::string(bytes, 6), "memory");
  EXPECT_EQ(dos->ReadAt(handle, 15, bytes, 8), 0);
  EXPECT_EQ(FailureOf([&] { dos->Write(handle, "x"); }), "Illegal function call");
  dos->Close(handle);
  EXPECT_EQ(FailureOf([&] { dos->Length(handle); }), "Illegal function call");
}

}  // namespace
}  // namespace kivo
