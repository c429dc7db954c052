// The printer port from the user's KIVO.INI, from each of the places it is looked for, against
// the bytes that reach it: a page eject and a whole-document print after a whole start-up. The
// file takes any value as written; the document's defaults slot may choose a printer only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "startup/startup.h"
#include "support/viewer_fixture.h"

namespace kivo {
namespace {

constexpr char kEject[] = "\x0c\r\n";
const std::vector<std::string> kLines = {"first", "second"};
constexpr char kPrinted[] = "[first\r\nsecond\r\n]";  // INITT, the lines, AFTERF

struct PortCase {
  const char* name;
  const char* iniFile;   // where KIVO.INI lies
  const char* port;      // the PORT= record's value
  const char* defaults;  // the document's defaults slot
  const char* tail;      // the command line
  const char* device;    // the device that gets the bytes, or ""
  const char* file;      // else the file that gets them
};

class SettingsPortTest : public ViewerTest, public ::testing::WithParamInterface<PortCase> {
 protected:
  void Install(const PortCase& c) {
    sm.dos.AddDirectory("C:\\DOCS");
    sm.dos.AddDirectory("C:\\BIN");
    sm.dos.SetCurrentDirectoryOf('C', "\\DOCS");
    sm.dos.AddFile("C:\\BIN\\VIEW.EXE", BuildExecutable(kLines));
    sm.dos.SetProgramPath("C:\\BIN\\VIEW.EXE");
    sm.dos.SetCommandTail(c.tail);
    sm.dos.AddFile(c.iniFile, std::string("PORT=") + c.port + "\r\nINITT=[\r\nAFTERF=]\r\n");
    p.slots.name = "<0>=<<VIEW    >>";
    p.slots.title = kTestTitleSlot;
    p.slots.date = kTestDateSlot;
    p.slots.defaults = c.defaults;
  }
};

TEST_P(SettingsPortTest, EjectAndPrintReachThePortAsWritten) {
  const PortCase& c = GetParam();
  Install(c);
  sm.keyboard.Key("\x06").Press(kKeyAltP).Key("f").Key("\x1b");
  EXPECT_EQ(RunProgram(p), 0);
  EXPECT_EQ(sm.display.consoleOutput.find("Invalid record"), std::string::npos)
      << sm.display.consoleOutput;
  const std::string expected = std::string(kEject) + kPrinted;
  if (*c.device != '\0') {
    EXPECT_EQ(sm.dos.PrinterBytes(c.device), expected);
  } else {
    EXPECT_EQ(sm.dos.FileBytes(c.file), expected);
  }
  if (std::string(c.device) != "LPT1") {
    EXPECT_EQ(sm.dos.PrinterBytes("LPT1"), "");
  }
}

constexpr char kSlot[] = ">>>>/-MONO /PLPT1: . ***<<<<";

INSTANTIATE_TEST_SUITE_P(
    Ports, SettingsPortTest,
    ::testing::Values(
        PortCase{"SerialPortFromTheRoot", "C:\\KIVO.INI", "COM1:", kSlot, "", "COM1", ""},
        PortCase{"AuxIsComOne", "C:\\KIVO.INI", "aux", kSlot, "", "COM1", ""},
        PortCase{"FourthSerialPortFromTheCurrentDirectory", "C:\\DOCS\\KIVO.INI", "COM4:", kSlot,
                 "", "COM4", ""},
        PortCase{"FileFromTheCurrentDirectory", "C:\\DOCS\\KIVO.INI", "C:\\PRINT.TXT", kSlot, "",
                 "", "C:\\PRINT.TXT"},
        PortCase{"RelativeFileFromTheProgramsDirectory", "C:\\BIN\\KIVO.INI", "out.prn", kSlot, "",
                 "", "C:\\DOCS\\OUT.PRN"},
        PortCase{"DeviceInAFolderFromTheProgramsDirectory", "C:\\BIN\\KIVO.INI", "C:\\DOCS\\LPT2",
                 kSlot, "", "LPT2", ""},
        PortCase{"DeviceWithAnExtension", "C:\\KIVO.INI", "LPT3.TXT", kSlot, "", "LPT3", ""},
        PortCase{"NoneIsAFileOfThatName", "C:\\KIVO.INI", "(NONE)", kSlot, "", "",
                 "C:\\DOCS\\(NONE)"},
        PortCase{"OverridesTheCommandLine", "C:\\KIVO.INI", "COM2", kSlot, "/PC:\\CMD.TXT", "COM2",
                 ""},
        // The defaults slot's file and serial port are ignored; the file's port still counts.
        PortCase{"DefaultsSlotsFileIsIgnored", "C:\\DOCS\\KIVO.INI",
                 "LPT1:", ">>>>/PC:\\SLOT.TXT . ***<<<<", "", "LPT1", ""},
        PortCase{"DefaultsSlotsSerialPortIsIgnored", "C:\\KIVO.INI", "PRN", ">>>>/PCOM1: . ***<<<<",
                 "", "LPT1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty port is taken as written: nothing to open, so the eject ends the run with the
// failure of an output service, as any port that cannot be opened does.
TEST_F(SettingsPortTest, AnEmptyPortIsTakenAndCannotBeOpened) {
  Install(PortCase{"", "C:\\KIVO.INI", "", kSlot, "", "", ""});
  sm.keyboard.Key("\x06").Key("\x1b");
  try {
    RunProgram(p);
    FAIL() << "the eject went somewhere";
  } catch (const ScriptedFailure& f) {
    EXPECT_EQ(f.text, "Bad file name");
  }
  EXPECT_EQ(p.printer.port, "");
  EXPECT_EQ(sm.display.consoleOutput.find("Invalid record"), std::string::npos);
}

// The document's defaults slot without a settings file: a file there is still ignored.
TEST_F(SettingsPortTest, WithoutASettingsFileTheSlotsFilePortStaysIgnored) {
  Install(PortCase{"", "C:\\OTHER.INI", "", ">>>>/PC:\\SLOT.TXT . ***<<<<", "", "", ""});
  sm.keyboard.Key("\x06").Key("\x1b");
  EXPECT_EQ(RunProgram(p), 0);
  EXPECT_EQ(sm.dos.PrinterBytes("LPT1"), kEject);
  EXPECT_EQ(sm.dos.FileBytes("C:\\SLOT.TXT"), "");
}

}  // namespace
}  // namespace kivo
