// The scripted DOS answers as DOS does, so that tests on it mean something.
#include <gtest/gtest.h>

#include "platform/scripted/scripted_machine.h"

namespace kivo {
namespace {

class ScriptedDosTest : public ::testing::Test {
 protected:
  ScriptedDosTest() {
    dos.AddDrive('D');
    dos.AddDirectory("C:\\DOCS\\OLD");
    dos.AddFile("C:\\DOCS\\README.TXT",
                "one\r\ntwo\nthree\rfour\x1a"
                "after");
    dos.SetCurrentDirectoryOf('C', "\\DOCS");
  }
  ScriptedMachine sm;
  ScriptedDos& dos = sm.dos;
};

TEST_F(ScriptedDosTest, GuardedServices) {
  EXPECT_TRUE(dos.FileExists("readme.txt"));
  EXPECT_TRUE(dos.FileExists("C:\\DOCS\\README.TXT"));
  EXPECT_FALSE(dos.FileExists(""));
  EXPECT_FALSE(dos.FileExists("*.TXT"));
  EXPECT_FALSE(dos.FileExists("OLD"));  // a directory
  EXPECT_FALSE(dos.FileExists("Q:\\KIVO.INI"));
  EXPECT_TRUE(dos.DirectoryExists("\\"));
  EXPECT_TRUE(dos.DirectoryExists("D:"));
  EXPECT_TRUE(dos.DirectoryExists("D:\\"));
  EXPECT_FALSE(dos.DirectoryExists("Q:"));
  EXPECT_TRUE(dos.DirectoryExists("C:\\DOCS\\OLD"));
  EXPECT_FALSE(dos.DirectoryExists("C:\\DOCS\\OLD\\"));
  EXPECT_FALSE(dos.DirectoryExists("C:\\DOCS\\README.TXT"));
  EXPECT_FALSE(dos.DirectoryExists("C:\\DO?S"));
  EXPECT_EQ(dos.GetCurrentDirectory(""), "\\DOCS");
  EXPECT_EQ(dos.GetCurrentDirectory("D"), "\\");
  EXPECT_EQ(dos.GetCurrentDirectory("Q"), "");
  dos.SetCurrentDrive("Q");
  EXPECT_EQ(dos.GetCurrentDrive(), "C");
  dos.SetCurrentDrive("d");
  EXPECT_EQ(dos.GetCurrentDrive(), "D");
  dos.SetExitCode(257);
  EXPECT_EQ(dos.ExitCode(), 1);
}

TEST_F(ScriptedDosTest, TextLinesEndAtAnyLineEndAndCtrlZ) {
  int h = dos.Open("README.TXT", FileMode::Input);
  std::vector<std::string> lines;
  std::string line;
  while (dos.ReadLine(h, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(ScriptedDosTest, AppendWritesOverTheFirstCtrlZNearTheEnd) {
  dos.AddFile("C:\\A.TXT", "abc\x1a\x1a");
  int h = dos.Open("C:\\A.TXT", FileMode::Append);
  dos.Write(h, "def");
  dos.Close(h);
  EXPECT_EQ(dos.FileBytes("C:\\A.TXT"), "abcdef");
  dos.AddFile("C:\\B.TXT", "\x1a" + std::string(200, 'x'));  // mark not among the last 128
  h = dos.Open("C:\\B.TXT", FileMode::Append);
  dos.Write(h, "!");
  EXPECT_EQ(dos.FileBytes("C:\\B.TXT").size(), 202u);
}

TEST_F(ScriptedDosTest, DevicesAndFailures) {
  int h = dos.Open("LPT1:BIN", FileMode::Output);
  dos.Write(h, "page");
  dos.Close(h);
  h = dos.Open("PRN", FileMode::Output);
  dos.Write(h, "!");
  EXPECT_EQ(dos.PrinterBytes("LPT1"), "page!");
  h = dos.Open("NUL", FileMode::Output);
  dos.Write(h, "gone");
  EXPECT_THROW(dos.Open("MISSING.TXT", FileMode::Binary), ScriptedFailure);
  EXPECT_THROW(dos.Open("C:\\NODIR\\X.TXT", FileMode::Output), ScriptedFailure);
  EXPECT_THROW(dos.Open("A+B.TXT", FileMode::Output), ScriptedFailure);
  dos.FailWritesTo("C:\\FULL.TXT", "Disk full");
  h = dos.Open("C:\\FULL.TXT", FileMode::Output);
  try {
    dos.Write(h, "x");
    FAIL();
  } catch (const ScriptedFailure& f) {
    EXPECT_EQ(f.Line(), "Disk full in module KIVOINCL at address 1000:0320");
  }
}

TEST_F(ScriptedDosTest, ReadAtIsPositionedFromOneAndShortAtTheEnd) {
  int h = dos.Open("README.TXT", FileMode::Binary);
  char buf[8] = {};
  EXPECT_EQ(dos.ReadAt(h, 1, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "one");
  int32_t length = dos.Length(h);
  EXPECT_EQ(dos.ReadAt(h, length - 1, buf, 8), 2);
  EXPECT_EQ(dos.ReadAt(h, length + 1, buf, 8), 0);
  EXPECT_EQ(dos.readCalls, 3);
}

}  // namespace
}  // namespace kivo
