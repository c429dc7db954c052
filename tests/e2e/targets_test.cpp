// Copy and print targets and the settings file, seen in a real terminal: a target that is no
// file is refused with the message and the viewer goes on, a printer's failure says what to
// change, a document cannot choose a file as its printer, the user's settings file names any
// port, and a settings file that is a FIFO or a device does not stall start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"

namespace kivo::e2e {
namespace {

// A self-displaying document of two lines, with extra configqz arguments.
std::string MakeDocument(const ScratchDir& dir, std::vector<std::string> extra = {}) {
  std::string copy = dir.path() + "/doc";
  std::vector<std::string> args = {std::string(KIVO_BINARY_DIR) + "/configqz",
                                   "make",
                                   dir.Write("doc.txt", "first line\nsecond line\n"),
                                   "-o",
                                   copy,
                                   "--viewer",
                                   ViewerPath()};
  args.insert(args.end(), extra.begin(), extra.end());
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
  args.push_back("--allow-stray-markers");
#endif
  PipedRun made = RunWithPipes(args);
  EXPECT_TRUE(made.status.exited && made.status.code == 0) << made.status.Describe() << made.err;
  return copy;
}

std::unique_ptr<Terminal> Start(const std::string& program, const ScratchDir& dir,
                                std::vector<std::pair<std::string, std::string>> env = {},
                                std::vector<std::string> args = {}) {
  LaunchOptions options;
  options.rows = 25;
  options.env = std::move(env);
  options.workingDirectory = dir.path();
  args.insert(args.begin(), program);
  return std::make_unique<Terminal>(args, options);
}

constexpr char kAltC[] =
    "\x1b"
    "c";
constexpr char kAltP[] =
    "\x1b"
    "p";

TEST(CopyTargets, ATerminalAsTargetIsRefusedAndTheViewerGoesOn) {
  ScratchDir dir;
  auto t = Start(MakeDocument(dir), dir);
  ASSERT_TRUE(t->WaitForText("Col ", 30)) << t->ScreenText();
  t->Send(kAltC);
  ASSERT_TRUE(t->WaitForText("COPY <F>ile")) << t->ScreenText();
  t->Send("f");
  ASSERT_TRUE(t->WaitForText("Enter file name to write to?")) << t->ScreenText();
  t->Send("c:\\dev\\tty\r");
  EXPECT_TRUE(t->WaitForText("Invalid file name; try Alt-C again with new name"))
      << t->ScreenText();
  t->Send("x");  // ends the message's wait
  ASSERT_TRUE(t->WaitUntil([&] { return !t->HasText("Invalid file name"); })) << t->ScreenText();
  EXPECT_TRUE(t->HasText("first line"));
  EXPECT_TRUE(t->Running());
  t->Send("\x1b");
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

// The failure line stays as it is; the next line says where LPT1 goes and what changes it.
TEST(PrinterFailure, TheLineAfterTheFailureNamesTheMappingAndTheFix) {
  ScratchDir dir;
  std::string program = MakeDocument(dir);
  mkdir((dir.path() + "/bin").c_str(), 0777);
  auto t = Start(program, dir, {{"PATH", dir.path() + "/bin"}});
  ASSERT_TRUE(t->WaitForText("Col ", 30)) << t->ScreenText();
  t->Send(kAltP);
  ASSERT_TRUE(t->WaitForText("PRINT <F>ile")) << t->ScreenText();
  t->Send("f");
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(status->exited && status->code == 2) << status->Describe();
  EXPECT_TRUE(t->HasText("Device timeout in module KIVOINCL at address 1000:")) << t->ScreenText();
  // A plain line, wrapped by the terminal where it is longer than a row.
  std::string rows;
  for (int row = 1; row <= t->rows(); ++row) rows += t->RowText(row);
  EXPECT_NE(
      rows.find("Device timeout in module KIVOINCL at address 1000:0430" + std::string(26, ' ') +
                "LPT1 goes to `lp -o raw`, which is not installed; KIVO_LPT1=FILE or "
                "KIVO_LPT1='|COMMAND' sends it elsewhere."),
      std::string::npos)
      << t->ScreenText();
}

// A document made with a file as its printer port prints to LPT1 instead; the user's own
// command line may still choose a file.
TEST(PrinterPort, ADocumentCannotChooseAFileButTheCommandLineCan) {
  ScratchDir dir;
  std::string program = MakeDocument(dir, {"--defaults", "/P..\\VICTIM.TXT"});
  mkdir((dir.path() + "/sub").c_str(), 0777);
  dir.Write("VICTIM.TXT", "keep");
  std::string printed = dir.path() + "/printed.out";
  for (bool fromCommandLine : {false, true}) {
    LaunchOptions options;
    options.rows = 25;
    options.env = {{"KIVO_LPT1", printed}};
    options.workingDirectory = dir.path() + "/sub";
    std::vector<std::string> argv = {program};
    if (fromCommandLine) argv.push_back("/P..\\VICTIM.TXT");
    Terminal t(argv, options);
    ASSERT_TRUE(t.WaitForText("Col ", 30)) << t.ScreenText();
    t.Send(kAltP);
    ASSERT_TRUE(t.WaitForText("PRINT <F>ile")) << t.ScreenText();
    t.Send("f");
    ASSERT_TRUE(t.WaitUntil([&] { return !t.HasText("PRINT <F>ile"); })) << t.ScreenText();
    t.Send("\x1b");
    auto status = t.WaitExit(30);
    ASSERT_TRUE(status) << t.ScreenText();
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << t.ScreenText();
  }
  // The document's own choice went to LPT1; the command line's to the file. Each job ends
  // with the form feed that follows a whole document.
  EXPECT_EQ(dir.Read("printed.out"), "first line\r\nsecond line\r\n\x0c");
  EXPECT_EQ(dir.Read("VICTIM.TXT"), "keepfirst line\r\nsecond line\r\n\x0c");
}

// The user's KIVO.INI takes its port as written, from each place it is looked for (drive C is
// the scratch folder): a serial port connected through the environment, AUX as COM1, a file,
// and a serial port that is not connected, whose job fails with the hint that connects it.
struct IniPortCase {
  const char* name;
  const char* iniFolder;  // "" the root of drive C, "sub" the current folder, "bin" the program's
  const char* port;
  const char* printed;  // the file that gets the job, or "" when the job fails
};

class SettingsFilePort : public ::testing::TestWithParam<IniPortCase> {};

TEST_P(SettingsFilePort, ThePrintGoesWhereThePortSays) {
  const IniPortCase& c = GetParam();
  ScratchDir dir;
  mkdir((dir.path() + "/sub").c_str(), 0777);
  mkdir((dir.path() + "/bin").c_str(), 0777);
  const std::string program = dir.path() + "/bin/doc";
  std::filesystem::rename(MakeDocument(dir), program);
  dir.Write(std::string(c.iniFolder) + (*c.iniFolder ? "/" : "") + "KIVO.INI",
            std::string("PORT=") + c.port + "\r\n");
  LaunchOptions options;
  options.rows = 25;
  options.env = {{"KIVO_DRIVES", "C=" + dir.path()}, {"KIVO_COM1", dir.path() + "/com1.out"}};
  options.workingDirectory = dir.path() + "/sub";
  Terminal t({program}, options);
  ASSERT_TRUE(t.WaitForText("Col ", 30)) << t.ScreenText();
  EXPECT_FALSE(t.HasText("Invalid record")) << t.ScreenText();
  t.Send(kAltP);
  ASSERT_TRUE(t.WaitForText("PRINT <F>ile")) << t.ScreenText();
  t.Send("f");
  if (*c.printed == '\0') {
    auto status = t.WaitExit(30);
    ASSERT_TRUE(status) << t.ScreenText();
    EXPECT_TRUE(status->exited && status->code == 2) << status->Describe();
    std::string rows;
    for (int row = 1; row <= t.rows(); ++row) rows += t.RowText(row);
    EXPECT_NE(rows.find("COM2 is not connected; KIVO_COM2=FILE or KIVO_COM2='|COMMAND' connects "
                        "it."),
              std::string::npos)
        << t.ScreenText();
    return;
  }
  ASSERT_TRUE(t.WaitUntil([&] { return !t.HasText("PRINT <F>ile"); })) << t.ScreenText();
  t.Send("\x1b");
  auto status = t.WaitExit(30);
  ASSERT_TRUE(status) << t.ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_EQ(dir.Read(c.printed), "first line\r\nsecond line\r\n\x0c");
}

INSTANTIATE_TEST_SUITE_P(
    Ports, SettingsFilePort,
    ::testing::Values(IniPortCase{"SerialPortFromTheRoot", "", "COM1:", "com1.out"},
                      IniPortCase{"FileFromTheCurrentFolder", "sub", "C:\\PRINTED.TXT",
                                  "PRINTED.TXT"},
                      IniPortCase{"AuxFromTheProgramsFolder", "bin", "aux", "com1.out"},
                      IniPortCase{"UnconnectedSerialPort", "", "COM2:", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file that is a FIFO or a device is not a file: start-up goes on without it.
TEST(SettingsFile, AFifoOrADeviceDoesNotStallStartUp) {
  for (bool fifo : {true, false}) {
    ScratchDir dir;
    std::string program = MakeDocument(dir);
    std::string ini = dir.path() + "/KIVO.INI";
    if (fifo) {
      ASSERT_EQ(mkfifo(ini.c_str(), 0666), 0);
    } else {
      ASSERT_EQ(symlink("/dev/zero", ini.c_str()), 0);
    }
    auto t = Start(program, dir);
    EXPECT_TRUE(t->WaitForText("Col ", 30)) << (fifo ? "FIFO " : "/dev/zero ") << t->ScreenText();
    EXPECT_FALSE(t->HasText("Using")) << t->ScreenText();
    t->Send("\x1b");
    auto status = t->WaitExit(30);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  }
}

// Names are cut at 79 characters, as DOS cuts them, but the viewer's own path is its own
// however deep it lies: a document in a folder whose DOS name is longer still opens itself.
TEST(ProgramPath, ADocumentDeeperThan79CharactersStillShowsItself) {
  ScratchDir dir;
  std::string deep = dir.path();
  for (int i = 0; i < 10; ++i) {
    deep += "/level0" + std::to_string(i);
    ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  }
  std::string program = MakeDocument(dir);
  ASSERT_EQ(rename(program.c_str(), (deep + "/doc").c_str()), 0);
  auto t = Start(deep + "/doc", dir);
  ASSERT_TRUE(t->WaitForText("Col ", 30)) << t->ScreenText();
  EXPECT_TRUE(t->HasText("first line")) << t->ScreenText();
  t->Send("\x1b");
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

// A port that ends in ":" names a device; a file's name so written is a bad name, and the
// file is left as it was (KIVO.EXE does the same, tests/dos).
TEST(PrinterPort, AFileNameEndingInAColonIsABadNameAndTheFileStays) {
  ScratchDir dir;
  std::string program = MakeDocument(dir);
  dir.Write("OUT.TXT", "old text");
  auto t = Start(program, dir, {}, {"/POUT.TXT:"});
  ASSERT_TRUE(t->WaitForText("Col ", 30)) << t->ScreenText();
  t->Send(kAltP);
  ASSERT_TRUE(t->WaitForText("PRINT <F>ile")) << t->ScreenText();
  t->Send("f");
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(status->exited && status->code == 2) << status->Describe();
  EXPECT_TRUE(t->HasText("Bad file name in module KIVOINCL at address 1000:0410"))
      << t->ScreenText();
  EXPECT_EQ(dir.Read("OUT.TXT"), "old text");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.TXT", "doc", "doc.txt"}));
}

}  // namespace
}  // namespace kivo::e2e
