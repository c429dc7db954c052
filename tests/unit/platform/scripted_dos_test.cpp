// The scripted DOS: the guarded services' results, the run-time file services' modes and
// failures, and the printer and NUL devices.
#include "platform/scripted/scripted_dos.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted/scripted_machine.h"

namespace kivo {
namespace {

// Every test gets a fresh DOS with a small tree on C: and the added drives A: and D:. C:\DOCS is
// the current directory of C:, so a bare name such as README.TXT is looked up there. Tests call
// the services on dos and check their results, the stored bytes or, through FailureOf, the text of
// a run-time failure.
class ScriptedDosTest : public ::testing::Test {
 protected:
  ScriptedDosTest() : dos(runtime) {
    dos.AddDrive('A');
    dos.AddDrive('D');
    dos.AddDirectory("C:\\DOCS\\OLD");
    dos.AddDirectory("C:\\UTIL");
    dos.AddFile("C:\\KIVO.INI", "[x]\r\n");
    dos.AddFile("C:\\DOCS\\README.TXT", "one\r\ntwo\r\n");
    dos.SetCurrentDirectoryOf('C', "\\DOCS");
  }

  // The failure text of running f, or "" when it does not fail.
  template <typename F>
  std::string FailureOf(F f) {
    // Only a ScriptedFailure is caught; any other exception goes on and fails the test. The module
    // name is checked here, so each expected failure is checked for it as well.
    try {
      f();
    } catch (const ScriptedFailure& failure) {
      EXPECT_EQ(failure.module, "KIVOINCL");
      return failure.text;
    }
    return {};
  }

  // Declared before dos, which is constructed with it.
  ScriptedRuntime runtime;
  ScriptedDos dos;
};

struct ExistsCase {
  const char* name;
  bool file;
  bool directory;
};

// The two flags are separate answers: a name may be a file, a directory or neither, and a device
// name counts as a file. Patterns match nothing here, and each folder on the way must exist even
// when ".." leaves it again.
const ExistsCase kExistsCases[] = {
    {"C:\\KIVO.INI", true, false},
    {"c:\\kivo.ini", true, false},
    {"README.TXT", true, false},  // relative to C:\DOCS
    {"..\\KIVO.INI", true, false},
    {"C:\\DOCS", false, true},
    {"C:\\DOCS\\OLD", false, true},
    {"C:/DOCS/OLD", false, true},
    {"OLD", false, true},
    {"C:\\DOCS\\..", false, true},  // the ".." entry of DOCS
    {"C:\\..", false, false},       // the root has no ".." entry
    {"C:\\UTIL\\", false, false},   // a trailing "\" finds nothing
    {"C:\\NOPE\\..\\KIVO.INI", false, false},
    {"\\", false, true},
    {"C:", false, true},
    {"c:\\", false, true},
    {"A:", false, true},  // the drive test reads no disk
    {"D:\\", false, true},
    {"Q:", false, false},
    {"Q:\\KIVO.INI", false, false},
    {"*.*", false, false},
    {"C:\\DOC?", false, false},
    {"C:\\KIVO.IN*", false, false},
    {"", false, false},
    {"C:\\MISSING.TXT", false, false},
    {"NUL", true, false},
    {"LPT1:", true, false},
    // A device whatever its extension and folder, where the folder exists.
    {"lpt1.txt", true, false},
    {"C:\\DOCS\\OLD\\PRN", true, false},
    {"NUL.DAT", true, false},
    {"C:\\NOPE\\NUL", false, false},
};

// Taking ScriptedDosTest as a base gives every table row its own copy of the tree, so no case
// depends on an earlier one.
class ScriptedDosExists : public ScriptedDosTest,
                          public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(ScriptedDosExists, FileAndDirectoryTests) {
  const ExistsCase& c = GetParam();
  EXPECT_EQ(dos.FileExists(c.name), c.file) << c.name;
  EXPECT_EQ(dos.DirectoryExists(c.name), c.directory) << c.name;
  EXPECT_EQ(dos.GetCurrentDrive(), "C");  // the drive tests leave the current drive
}

INSTANTIATE_TEST_SUITE_P(Names, ScriptedDosExists, ::testing::ValuesIn(kExistsCases));

TEST_F(ScriptedDosTest, GuardedNamesAreCutAt79CharactersAndAtNul) {
  // ".\" steps pad the name to exactly 79 characters; what follows is not tested.
  std::string name = "C:\\DOCS\\";
  while (name.size() < 79 - 11) name += ".\\";
  // The padding stops at 68 characters: 8 for the folder and 30 steps of two. The last 11 then
  // make 79, so the "\X" added below falls off. The short name after it is not cut, and there "\X"
  // makes the test fail.
  name += "..\\KIVO.INI";
  ASSERT_EQ(name.size(), 79u);
  EXPECT_TRUE(dos.FileExists(name + "\\X"));
  EXPECT_FALSE(dos.FileExists(std::string("C:\\KIVO.INI\\X")));
  std::string padded = "C:\\" + std::string(76, 'A');  // 79 characters
  dos.AddDirectory(padded);
  EXPECT_TRUE(dos.DirectoryExists(padded + "\\MORE"));  // tested as its first 79
  EXPECT_TRUE(dos.FileExists(name + std::string(1, '\0') + "junk"));
}

TEST_F(ScriptedDosTest, MissingDriveCAndEmptyFloppy) {
  dos.AddFile("A:\\DISK.TXT", "x");
  dos.SetDriveEmpty('A');
  EXPECT_TRUE(dos.DirectoryExists("A:"));  // the drive test reads no disk
  EXPECT_TRUE(dos.DirectoryExists("A:\\"));
  EXPECT_FALSE(dos.DirectoryExists("A:\\DIR"));
  EXPECT_FALSE(dos.FileExists("A:\\DISK.TXT"));
  EXPECT_EQ(FailureOf([&] { dos.Open("A:\\DISK.TXT", FileMode::Input); }), "Path not found");
  // Taking the disk out only hides its files; the one added before is found again as soon as the
  // drive is filled.
  dos.SetDriveEmpty('A', false);
  EXPECT_TRUE(dos.FileExists("A:\\DISK.TXT"));

  dos.RemoveDrive('C');
  EXPECT_FALSE(dos.FileExists("C:\\KIVO.INI"));
  EXPECT_FALSE(dos.DirectoryExists("C:"));
  // Removing the current drive moves the current drive on to A:, which is still there.
  EXPECT_EQ(dos.GetCurrentDrive(), "A");
  EXPECT_EQ(dos.GetCurrentDirectory("C"), "");
}

// Each drive keeps its own current directory, and an empty drive name means the current drive. A
// drive that does not exist answers "", which differs from the "\" of a root. Setting a missing or
// empty drive is ignored without a failure.
TEST_F(ScriptedDosTest, CurrentDriveAndDirectory) {
  EXPECT_EQ(dos.GetCurrentDrive(), "C");
  EXPECT_EQ(dos.GetCurrentDirectory(""), "\\DOCS");
  EXPECT_EQ(dos.GetCurrentDirectory("c"), "\\DOCS");
  EXPECT_EQ(dos.GetCurrentDirectory("D"), "\\");
  EXPECT_EQ(dos.GetCurrentDirectory("Q"), "");
  dos.SetCurrentDrive("q");
  EXPECT_EQ(dos.GetCurrentDrive(), "C");
  dos.SetCurrentDrive("");
  EXPECT_EQ(dos.GetCurrentDrive(), "C");
  dos.SetCurrentDrive("d:");
  EXPECT_EQ(dos.GetCurrentDrive(), "D");
  EXPECT_EQ(dos.GetCurrentDirectory(""), "\\");
}

TEST_F(ScriptedDosTest, VersionAndExitCode) {
  int16_t major = 0, minor = 0;
  dos.GetDosVersion(major, minor);
  EXPECT_EQ(major, 6);
  EXPECT_EQ(minor, 22);
  dos.SetDosVersion(0, 5);  // DOS 1 answers major 0
  // Major 0 is reported as version 1.0, so the minor number 5 given here does not come through.
  dos.GetDosVersion(major, minor);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);

  EXPECT_EQ(dos.ExitCode(), 0);
  dos.SetExitCode(1);
  dos.SetExitCode(1);
  EXPECT_EQ(dos.ExitCode(), 1);
  // Only the low byte of an exit code is kept: 0x1234 becomes 0x34, and -1, with all bits set,
  // becomes 255.
  dos.SetExitCode(0x1234);
  EXPECT_EQ(dos.ExitCode(), 0x34);
  dos.SetExitCode(-1);
  EXPECT_EQ(dos.ExitCode(), 255);
}

struct OpenFailureCase {
  const char* name;
  FileMode mode;
  const char* text;
};

// A missing file fails only in the modes that read it, while a missing folder or drive fails for
// writing too, since Open creates files but no folders. Wildcards and control characters make the
// name itself bad.
const OpenFailureCase kOpenFailures[] = {
    {"C:\\MISSING.TXT", FileMode::Binary, "File not found"},
    {"MISSING.TXT", FileMode::Input, "File not found"},
    {"C:\\NODIR\\A.TXT", FileMode::Output, "Path not found"},
    {"C:\\NODIR\\A.TXT", FileMode::Input, "Path not found"},
    {"Q:\\A.TXT", FileMode::Output, "Path not found"},
    {"C:\\A|B.TXT", FileMode::Output, "Bad file name"},
    {"C:\\A\x01.TXT", FileMode::Append, "Bad file name"},
    {"C:\\*.TXT", FileMode::Input, "Bad file name"},
    {"", FileMode::Output, "Bad file name"},
    {"C:\\DOCS", FileMode::Output, "Permission denied"},
};

class ScriptedDosOpenFailure : public ScriptedDosTest,
                               public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(ScriptedDosOpenFailure, FailsThroughTheRuntime) {
  const OpenFailureCase& c = GetParam();
  EXPECT_EQ(FailureOf([&] { dos.Open(c.name, c.mode); }), c.text) << c.name;
  // A failed Open must not leave a handle counted as open.
  EXPECT_EQ(dos.openFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, ScriptedDosOpenFailure, ::testing::ValuesIn(kOpenFailures));

TEST_F(ScriptedDosTest, BinaryReadsAtPositionsAndCounts) {
  dos.AddFile("C:\\DATA.BIN", "abcdef");
  int h = dos.Open("c:\\data.bin", FileMode::Binary);
  EXPECT_EQ(dos.Length(h), 6);
  char buffer[8] = {};
  // Positions count from 1, so 3 starts at "c" and only four of the eight bytes asked for exist.
  // Position 7, just past the end, reads nothing without failing, but position 0 is an error.
  EXPECT_EQ(dos.ReadAt(h, 3, buffer, 8), 4);  // short at the end
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  EXPECT_EQ(dos.ReadAt(h, 7, buffer, 2), 0);
  EXPECT_EQ(dos.readCalls, 2);
  EXPECT_EQ(dos.bytesRead, 4);
  EXPECT_EQ(FailureOf([&] { dos.ReadAt(h, 0, buffer, 1); }), "Illegal function call");
  dos.Close(h);
  EXPECT_EQ(dos.openFiles(), 0);
  // The log keeps the name as the caller wrote it, not in upper case.
  EXPECT_EQ(dos.opened.back(), "c:\\data.bin");
}

// The "e" before the Ctrl-Z is still delivered as a line although no line end follows it; the
// bytes after the mark are not. Two LFs in a row give the empty line. A handle opened for input
// refuses to write.
TEST_F(ScriptedDosTest, ReadLineSplitsOnEveryLineEndAndStopsAtCtrlZ) {
  dos.AddFile("C:\\LINES.TXT", std::string("a\r\nb\nc\rd\n\ne\x1awhat follows"));
  int h = dos.Open("C:\\LINES.TXT", FileMode::Input);
  std::string line;
  std::vector<std::string> lines;
  while (dos.ReadLine(h, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_FALSE(dos.ReadLine(h, line));
  EXPECT_EQ(FailureOf([&] { dos.Write(h, "x"); }), "Illegal function call");
}

TEST_F(ScriptedDosTest, OutputReplacesAndCreates) {
  int h = dos.Open("C:\\DOCS\\README.TXT", FileMode::Output);
  // The old contents are gone as soon as the file is opened, before anything is written.
  EXPECT_EQ(dos.FileBytes("C:\\DOCS\\README.TXT"), "");
  dos.Write(h, "new");
  dos.Close(h);
  EXPECT_EQ(dos.FileBytes("README.TXT"), "new");
  h = dos.Open("new.txt", FileMode::Output);
  dos.Write(h, "x");
  EXPECT_TRUE(dos.HasFile("C:\\DOCS\\NEW.TXT"));
}

struct AppendCase {
  const char* label;
  std::string before;
  std::string after;
};

// Must stay above kAppendCases, which copies it while the file's globals are initialised in order.
const std::string kLong(200, 'x');

// In the last case 72 + 1 + 127 makes 200 bytes, so the last 128 begin exactly at the mark and the
// text replaces it and all that follows. With kLong after "a" and a mark the file has 202 bytes,
// the search starts at offset 74, and the mark at offset 1 is not seen.
const AppendCase kAppendCases[] = {
    {"no mark: at the end", "abc", "abcNEW"},
    {"mark overwritten", "abc\x1a", "abcNEW"},
    {"first mark of several", "ab\x1a\x1a\x1a", "abNEW"},
    {"empty file", "", "NEW"},
    {"mark before the last 128 bytes stays", "a\x1a" + kLong, "a\x1a" + kLong + "NEW"},
    {"mark at the start of the last 128 bytes",
     std::string(72, 'y') + "\x1a" + std::string(127, 'z'), std::string(72, 'y') + "NEW"},
};

class ScriptedDosAppend : public ScriptedDosTest,
                          public ::testing::WithParamInterface<AppendCase> {};

TEST_P(ScriptedDosAppend, WritesFromTheFirstCtrlZAmongTheLast128Bytes) {
  const AppendCase& c = GetParam();
  dos.AddFile("C:\\LOG.TXT", c.before);
  int h = dos.Open("C:\\LOG.TXT", FileMode::Append);
  dos.Write(h, "NEW");
  dos.Close(h);
  EXPECT_EQ(dos.FileBytes("C:\\LOG.TXT"), c.after) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Files, ScriptedDosAppend, ::testing::ValuesIn(kAppendCases));

TEST_F(ScriptedDosTest, AppendCreatesAMissingFile) {
  int h = dos.Open("D:\\FRESH.TXT", FileMode::Append);
  dos.Write(h, "x");
  // Read while the handle is still open: written bytes are visible without a Close.
  EXPECT_EQ(dos.FileBytes("D:\\FRESH.TXT"), "x");
}

// Opening a printer for output does not empty its capture, unlike a file, so the five spellings
// add up in the order written. Each printer number has a capture of its own.
TEST_F(ScriptedDosTest, PrinterNamesShareOneCaptureAndNulDiscards) {
  for (const char* name : {"LPT1", "lpt1:", "LPT1:BIN", "PRN", "prn:"}) {
    int h = dos.Open(name, FileMode::Output);
    dos.Write(h, std::string(name) + ";");
    dos.Close(h);
  }
  EXPECT_EQ(dos.PrinterBytes("LPT1"), "LPT1;lpt1:;LPT1:BIN;PRN;prn:;");
  EXPECT_EQ(dos.PrinterBytes("PRN"), dos.PrinterBytes("LPT1"));
  int h = dos.Open("LPT3:BIN", FileMode::Output);
  dos.Write(h, "3");
  EXPECT_EQ(dos.PrinterBytes("LPT3"), "3");
  EXPECT_EQ(dos.PrinterBytes("LPT2"), "");
  h = dos.Open("NUL", FileMode::Output);
  dos.Write(h, "gone");
  EXPECT_EQ(dos.PrinterBytes("NUL"), "");
  EXPECT_FALSE(dos.HasFile("C:\\DOCS\\NUL"));
}

// The extension and folder are dropped once the name proves to be a device, and no file of that
// name appears. The folder is still checked first, so a missing one fails as it would for a file.
TEST_F(ScriptedDosTest, DeviceNamesAreDevicesWhateverTheirExtensionOrFolder) {
  for (const char* name : {"lpt2", "LPT2.", "lpt2.txt", "C:\\DOCS\\OLD\\LPT2", "..\\lpt2.x"}) {
    int h = dos.Open(name, FileMode::Output);
    dos.Write(h, std::string(name) + ";");
    dos.Close(h);
  }
  EXPECT_EQ(dos.PrinterBytes("LPT2"), "lpt2;LPT2.;lpt2.txt;C:\\DOCS\\OLD\\LPT2;..\\lpt2.x;");
  int h = dos.Open("NUL.DAT", FileMode::Append);
  dos.Write(h, "gone");
  dos.Close(h);
  for (const char* file : {"C:\\DOCS\\LPT2", "C:\\DOCS\\LPT2.TXT", "C:\\DOCS\\NUL.DAT"})
    EXPECT_FALSE(dos.HasFile(file)) << file;
  EXPECT_EQ(FailureOf([&] { dos.Open("C:\\NOPE\\LPT2", FileMode::Output); }), "Path not found");
}

// The failure is set by the printer's or file's name, before anything is opened, and strikes the
// first Write rather than the Open. Opening PRN meets the one set for LPT1. The text of the failed
// Write is not stored, and the next Write goes through.
TEST_F(ScriptedDosTest, InjectedWriteFailureHitsOnceOnly) {
  dos.FailWritesTo("LPT1", "Device timeout");
  dos.FailWritesTo("C:\\OUT.TXT", "Disk full");
  int printer = dos.Open("PRN", FileMode::Output);
  EXPECT_EQ(FailureOf([&] { dos.Write(printer, "x"); }), "Device timeout");
  dos.Write(printer, "y");
  EXPECT_EQ(dos.PrinterBytes("LPT1"), "y");
  int file = dos.Open("\\out.txt", FileMode::Output);
  EXPECT_EQ(FailureOf([&] { dos.Write(file, "x"); }), "Disk full");
  EXPECT_EQ(dos.FileBytes("C:\\OUT.TXT"), "");
}

TEST_F(ScriptedDosTest, NamesAreCutTo83AsDosReadsThem) {
  dos.AddFile("C:\\VERYLONGNAME.TEXT", "v");
  EXPECT_TRUE(dos.HasFile("C:\\VERYLONG.TEX"));
  // Both long spellings are cut to VERYLONG.TEX, so they name the same file. A second dot is not
  // cut away: such a name is not found, and opening it fails.
  EXPECT_TRUE(dos.FileExists("c:\\verylongnameXYZ.texts"));
  EXPECT_FALSE(dos.FileExists("C:\\A.B.C"));
  EXPECT_EQ(FailureOf([&] { dos.Open("C:\\A.B.C", FileMode::Output); }), "Bad file name");
}

// The directory search: the files of the pattern's folder, in name order, never a folder;
// nothing on a drive without a disk or in a folder that does not exist.
TEST_F(ScriptedDosTest, TheDirectorySearchFindsTheFilesOfOneFolder) {
  dos.AddFile("C:\\DOCS\\A.TXT", "a");
  dos.AddFile("C:\\DOCS\\OLD\\B.TXT", "b");
  dos.AddFile("A:\\C.TXT", "c");
  // Collects a whole search, each name followed by a space, so "" means that even the first call
  // found nothing.
  auto found = [&](std::string_view pattern) {
    std::string names;
    FoundFile f;
    for (bool more = dos.FindFirstFile(pattern, f); more; more = dos.FindNextFile(f))
      names += f.name + " ";
    return names;
  };
  // A.TXT was added after README.TXT but comes first, and neither the folder OLD nor the B.TXT
  // inside it is listed.
  EXPECT_EQ(found("*.TXT"), "A.TXT README.TXT ");
  EXPECT_EQ(found("*.*"), "A.TXT README.TXT ");
  EXPECT_EQ(found("OLD\\*.*"), "B.TXT ");
  EXPECT_EQ(found("C:\\*.INI"), "KIVO.INI ");
  EXPECT_EQ(found("README.TXT"), "README.TXT ");
  EXPECT_EQ(found("NOPE\\*.*"), "");
  EXPECT_EQ(found("A:*.TXT"), "C.TXT ");
  dos.SetDriveEmpty('A');
  EXPECT_EQ(found("A:*.TXT"), "");
}

}  // namespace
}  // namespace kivo
