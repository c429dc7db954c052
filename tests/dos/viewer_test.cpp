// KIVO.EXE in DOSBox. A document of known lines is attached to the DOS viewer image; the
// resident key feeder types keys while the viewer waits and takes pictures of the screen
// (S), so the rows and their attributes are checked as the DOS text buffer holds them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox_runner.h"

namespace kivo::dostest {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kTextAttr = 0x0F;
constexpr uint8_t kBarAttr = 0x1F;
constexpr uint8_t kFoundAttr = 0x3E;

constexpr int kLines = 100;

constexpr char kMouseTopBar[] =
    "== [F1=Help] [Esc] [Alt-M] [Alt-B] [Alt-D] [PgUp] [PgDn] [Find] [F3]  \x1b \x1a \x18 \x19 ==";

std::string LineText(int i) {
  std::string line = "Line " + std::to_string(i) + ": the DOS test document";
  if (i == 5) line += " " + std::string(100, 'x') + " END";  // longer than the screen
  return line;
}

// Typed text and Enter.
void TypedLine(std::vector<std::string>& items, const std::string& text) {
  for (const std::string& key : Typed(text)) items.push_back(key);
  items.push_back(kEnter);
}

class DosViewer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path dir =
        fs::temp_directory_path() / ("kivo-dos-fixture-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string text;
    for (int i = 1; i <= kLines; ++i) text += LineText(i) + "\r\n";
    std::ofstream(dir / "doc.txt", std::ios::binary) << text;
    const std::string command = std::string("'") + KIVO_CONFIGQZ + "' make '" +
                                (dir / "doc.txt").string() + "' -o '" + (dir / "DOC.EXE").string() +
                                "' --viewer '" + KIVO_DOS_DIR + "/kivo-image.exe'" +
                                " --name KIVO --title 'DOS test' --date '12/21/26 01:00'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    viewer = new std::string(ReadFile(dir / "DOC.EXE"));
    keyfeed = new std::string(ReadFile(fs::path(KIVO_DOS_DIR) / "keyfeed.exe"));
    child = new std::string(ReadFile(fs::path(KIVO_DOS_DIR) / "child.exe"));
    fs::remove_all(dir);
    ASSERT_FALSE(viewer->empty());
    ASSERT_FALSE(keyfeed->empty());
  }

  // Runs the viewer (DOC.EXE, with args) with the keys and pictures of items fed to it, with
  // files beside it; afterwards the screen is dumped and the exit code kept in RC.TXT. mouse
  // is the feeder's mouse option: /N no driver (keyboard only), /M the scripted driver, ""
  // DOSBox's own driver.
  static Files RunViewer(const std::string& args, const std::vector<std::string>& items,
                         const std::string& exe = *viewer, const std::string& machine = "svga_s3",
                         Files files = {}, const std::string& comspec = "",
                         const std::string& mouse = "/N") {
    std::vector<std::string> batch;
    if (!items.empty() || !mouse.empty()) batch.push_back(KeyFeedLine(mouse, items, files));
    if (!comspec.empty()) batch.push_back("SET COMSPEC=" + comspec);
    batch.push_back("DOC" + (args.empty() ? "" : " " + args));
    for (const std::string& line : ExitCodeLines("RC.TXT")) batch.push_back(line);
    batch.push_back("KEYFEED /D");
    files["DOC.EXE"] = exe;
    files["KEYFEED.EXE"] = *keyfeed;
    files["CHILD.EXE"] = *child;
    return RunInDosbox(files, batch, machine);
  }

  static std::string ExitCode(const Files& got) {
    auto it = got.find("RC.TXT");
    if (it == got.end()) return "(none)";
    std::string rc = it->second;
    rc.erase(rc.find_last_not_of("\r\n ") + 1);
    return rc;
  }

  static inline std::string* viewer = nullptr;
  static inline std::string* keyfeed = nullptr;
  static inline std::string* child = nullptr;  // stands in for the command interpreter
};

// The rows of document lines from first, as the viewer shows them: cut at column 80.
void ExpectDocumentRows(const Screen& s, int first) {
  for (int row = 2; row <= 24; ++row) {
    const int line = first + row - 2;
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(s.Row(row), line <= kLines ? LineText(line).substr(0, 80) : "");
    EXPECT_EQ(s.Attribute(row, 1), kTextAttr);
    EXPECT_EQ(s.Attribute(row, 80), kTextAttr);
  }
}

TEST_F(DosViewer, FirstScreenThenKeysMoveItAndEscEndsWithCodeZero) {
  Files got = RunViewer("", {"S", kDown, kDown, "S", kPgDn, "S", kEnd, "S", kEsc});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "9 of 9\r\n");  // every key was read by the viewer

  const Screen first = ParseScreen(got["SNAP1.BIN"]);
  ASSERT_EQ(first.rows, 25);
  ASSERT_EQ(first.columns, 80);
  EXPECT_EQ(first.Row(1), "== Press F1 for Help, Esc to Quit " + std::string(46, '='));
  EXPECT_EQ(first.Attribute(1, 1), kBarAttr);
  EXPECT_EQ(first.Attribute(1, 80), kBarAttr);
  ExpectDocumentRows(first, 1);
  EXPECT_EQ(first.Row(25),
            "==DOS test                      12/21/26 01:00 Line     1:  100 Col    1: 134===");
  EXPECT_EQ(first.Attribute(25, 1), kBarAttr);
  EXPECT_EQ(first.Attribute(25, 80), kBarAttr);

  const Screen down = ParseScreen(got["SNAP2.BIN"]);
  ExpectDocumentRows(down, 3);
  EXPECT_NE(down.Row(25).find("Line     3:  100"), std::string::npos) << down.Row(25);

  const Screen page = ParseScreen(got["SNAP3.BIN"]);
  const int top = 3 + 20;  // a page is 20 lines at 25 rows
  ExpectDocumentRows(page, top);
  EXPECT_NE(page.Row(25).find("Line    23:  100"), std::string::npos) << page.Row(25);

  // End: the last screen of the document.
  const Screen end = ParseScreen(got["SNAP4.BIN"]);
  ExpectDocumentRows(end, kLines - 20);  // top = lineCount - pageLines

  // Esc: the last screen stays, the status row is cleared, and the code is 0.
  const Screen last = ParseScreen(got["SCREEN.BIN"]);
  ExpectDocumentRows(last, kLines - 20);
  EXPECT_EQ(last.Row(25), "");
  EXPECT_EQ(ExitCode(got), "0");
}

// A monochrome adapter: the same screen, in its text buffer at B000h.
TEST_F(DosViewer, MonochromeAdapterShowsTheSameScreen) {
  Files got = RunViewer("", {"S", kDown, "S", kEsc}, *viewer, "hercules");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "4 of 4\r\n");
  const Screen first = ParseScreen(got["SNAP1.BIN"]);
  ASSERT_EQ(first.rows, 25);
  EXPECT_EQ(first.Row(1), "== Press F1 for Help, Esc to Quit " + std::string(46, '='));
  EXPECT_EQ(first.Attribute(1, 1), kBarAttr);
  ExpectDocumentRows(first, 1);
  ExpectDocumentRows(ParseScreen(got["SNAP2.BIN"]), 2);
  EXPECT_EQ(ExitCode(got), "0");
}

// Alt-E: the taller screen the adapter offers (50 rows on a VGA, 43 on an EGA, by the BIOS's
// 8-by-8 font), a page of rows - 5 lines, and back to 25.
struct HeightCase {
  const char* machine;
  int rows;
};

class DosScreenHeight : public DosViewer, public testing::WithParamInterface<HeightCase> {};

TEST_P(DosScreenHeight, AltESwitchesToTheTallerScreenAndBack) {
  const HeightCase& c = GetParam();
  Files got = RunViewer("", {kAltE, "S", kAltE, "S", kEsc}, *viewer, c.machine);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "5 of 5\r\n");
  const Screen tall = ParseScreen(got["SNAP1.BIN"]);
  ASSERT_EQ(tall.rows, c.rows);
  EXPECT_EQ(tall.Row(1), "== Press F1 for Help, Esc to Quit " + std::string(46, '='));
  for (int row = 2; row < c.rows; ++row) EXPECT_EQ(tall.Row(row), LineText(row - 1).substr(0, 80));
  EXPECT_EQ(tall.Row(c.rows).substr(0, 10), "==DOS test");
  EXPECT_EQ(tall.Attribute(c.rows, 80), kBarAttr);
  const Screen back = ParseScreen(got["SNAP2.BIN"]);
  ASSERT_EQ(back.rows, 25);
  ExpectDocumentRows(back, 1);
  EXPECT_EQ(ExitCode(got), "0");
}

INSTANTIATE_TEST_SUITE_P(Adapters, DosScreenHeight,
                         testing::Values(HeightCase{"svga_s3", 50}, HeightCase{"vgaonly", 50},
                                         HeightCase{"ega", 43}),
                         [](const auto& info) { return std::string(info.param.machine); });

// C:\KIVO.INI is found and read line by line: its COLOR record makes the text yellow on
// blue (1Eh) and the bars bright white on red (4Fh).
TEST_F(DosViewer, SettingsFileColoursTheScreen) {
  Files got = RunViewer("", {"S", kEsc}, *viewer, "svga_s3",
                        {{"KIVO.INI", "; colours\r\nCOLOR=141 154 157 143\r\n"}});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(s.Row(2), LineText(1));
  EXPECT_EQ(s.Attribute(1, 1), 0x4F);
  EXPECT_EQ(s.Attribute(2, 1), 0x1E);
  EXPECT_EQ(s.Attribute(25, 80), 0x4F);
  EXPECT_EQ(ExitCode(got), "0");
}

// Alt-D, F: the whole document is copied to a file named in the dialog, in the current
// directory of the current drive, byte for byte.
TEST_F(DosViewer, CopyOfTheWholeDocumentToAFile) {
  std::vector<std::string> items = {kAltD, "0066"};  // Alt-D, f
  for (const std::string& key : Typed("copy.txt")) items.push_back(key);
  items.insert(items.end(), {kEnter, "S", kEsc});
  Files got = RunViewer("", items);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"],
            std::to_string(items.size()) + " of " + std::to_string(items.size()) + "\r\n");
  std::string text;
  for (int i = 1; i <= kLines; ++i) text += LineText(i) + "\r\n";
  EXPECT_EQ(got["COPY.TXT"], text);
  ExpectDocumentRows(ParseScreen(got["SNAP1.BIN"]), 1);
  EXPECT_EQ(ExitCode(got), "0");
}

// One run of many file steps: copies to a new file, to an existing one appended (A) and
// overwritten (O), prints of the document and of the screen, searches between and after
// them; every key is read, each file holds what was asked, and Esc ends with code 0.
TEST_F(DosViewer, ManyCopiesPrintsAndSearchesInOneRun) {
  std::vector<std::string> items;
  const auto copyTo = [&items](const std::string& name) {
    items.insert(items.end(), {kAltD, "0066"});
    TypedLine(items, name);
  };
  copyTo("one.txt");
  copyTo("one.txt");
  items.push_back("0061");  // A: appended
  copyTo("old.txt");
  items.push_back("006F");  // O: overwritten
  items.insert(items.end(), {kAltP, "0066", "352F"});
  TypedLine(items, "line 50:");
  items.push_back("S");
  copyTo("two.txt");
  items.insert(items.end(), {"352F"});
  TypedLine(items, "line 7");
  items.insert(items.end(), {kF3, "S", kAltP, "0073", kAltD, "0066"});
  TypedLine(items, "two.txt");
  items.insert(items.end(), {"006F", "S", kEsc});
  Files got = RunViewer("/PPRINTED.TXT", items, *viewer, "svga_s3", {{"OLD.TXT", "old text"}});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"],
            std::to_string(items.size()) + " of " + std::to_string(items.size()) + "\r\n");
  std::string document, screen;
  for (int i = 1; i <= kLines; ++i) document += LineText(i) + "\r\n";
  EXPECT_EQ(got["ONE.TXT"], document + document);
  EXPECT_EQ(got["OLD.TXT"], document);
  EXPECT_EQ(got["TWO.TXT"], document);
  const Screen fifty = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(fifty.Row(2), LineText(50));
  EXPECT_EQ(fifty.Attribute(2, 1), kFoundAttr);
  // "line 7" is found in line 7, then F3 finds it again in line 70 (from the line after).
  const Screen seventy = ParseScreen(got["SNAP2.BIN"]);
  EXPECT_EQ(seventy.Row(2), LineText(70));
  EXPECT_EQ(seventy.Attribute(2, 1), kFoundAttr);
  for (int i = 70; i <= 92; ++i) screen += LineText(i) + "\r\n";
  EXPECT_EQ(got["PRINTED.TXT"], document + "\f" + screen + "\f");  // a form feed after each
  const Screen last = ParseScreen(got["SNAP3.BIN"]);
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(last.Row(row), LineText(row + 68).substr(0, 80));
  EXPECT_EQ(ExitCode(got), "0");
}

// Alt-J runs the command interpreter named by COMSPEC with an empty command line and comes
// back to the document, in 80 columns again though the child left 40; one that cannot be
// started ends the run with the failure line.
TEST_F(DosViewer, ShellEscapeRunsComspecAndComesBack) {
  Files got = RunViewer("", {kAltJ, "S", kEsc}, *viewer, "svga_s3", {}, "C:\\CHILD.EXE");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["CHILD.TXT"], "[]");
  const Screen back = ParseScreen(got["SNAP1.BIN"]);
  ASSERT_EQ(back.columns, 80);
  ExpectDocumentRows(back, 1);
  EXPECT_EQ(ExitCode(got), "0");

  got = RunViewer("", {kAltJ}, *viewer, "svga_s3", {}, "C:\\NOPE.EXE");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SCREEN.BIN"]);
  std::string screen;
  for (int row = 1; row <= s.rows; ++row) screen += s.Row(row) + "\n";
  EXPECT_NE(screen.find("\nFile not found in module KIVOINCL at address 1000:0433\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(ExitCode(got), "2");
}

// DOS's command interpreter takes EXIT: the status row says so before it starts (here one
// that cannot start, so that the line stays on the screen above the failure line).
TEST_F(DosViewer, ShellEscapeSaysTypeExitToReturn) {
  Files got = RunViewer("", {kAltJ}, *viewer, "svga_s3", {}, "C:\\NOPE.EXE");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SCREEN.BIN"]);
  std::string screen;
  for (int row = 1; row <= s.rows; ++row) screen += s.Row(row) + "\n";
  // Written over the status line, which stays behind it.
  const size_t hint = screen.find("\nType EXIT to return to KIVO ");
  ASSERT_NE(hint, std::string::npos) << screen;
  EXPECT_EQ(screen.find("\nFile not found in module KIVOINCL", hint + 1),
            screen.find('\n', hint + 1))
      << screen;
}

// The largest document: 16,000 lines, nearly a megabyte. End reaches the last entries of
// the line table (its far block's top), and a search for a missing text reads it all.
TEST_F(DosViewer, LargestDocumentToItsEndAndSearchedThrough) {
  const fs::path dir = fs::temp_directory_path() / ("kivo-dos-large-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string text;
  for (int i = 1; i <= 16000; ++i)
    text += "Line " + std::to_string(i) + ": " + std::string(50, static_cast<char>('a' + i % 26)) +
            "\r\n";
  std::ofstream(dir / "big.txt", std::ios::binary) << text;
  const std::string command = std::string("'") + KIVO_CONFIGQZ + "' make '" +
                              (dir / "big.txt").string() + "' -o '" + (dir / "BIG.EXE").string() +
                              "' --viewer '" + KIVO_DOS_DIR + "/kivo-image.exe'" +
                              " --name KIVO --title 'Big' --date '12/21/26 01:00'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string exe = ReadFile(dir / "BIG.EXE");
  fs::remove_all(dir);
  ASSERT_GT(exe.size(), 900000u);

  std::vector<std::string> items = {kEnd, "S", "352F"};
  for (const std::string& key : Typed("zzq")) items.push_back(key);
  items.insert(items.end(), {kEnter, "S", kEsc, kEsc});
  Files got = RunViewer("", items, exe);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"],
            std::to_string(items.size()) + " of " + std::to_string(items.size()) + "\r\n");
  const Screen end = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(end.Row(2).substr(0, 12), "Line 15980: ");
  EXPECT_EQ(end.Row(22).substr(0, 12), "Line 16000: ");
  EXPECT_EQ(end.Row(23), "");
  EXPECT_NE(end.Row(25).find("Line 15980:16000"), std::string::npos) << end.Row(25);
  const Screen missing = ParseScreen(got["SNAP2.BIN"]);
  EXPECT_EQ(missing.Row(25), "String \"ZZQ\" not found");
  EXPECT_EQ(missing.Attribute(25, 1), kBarAttr);
  EXPECT_EQ(missing.Row(2).substr(0, 12), "Line 15980: ");  // the view stays
  EXPECT_EQ(ExitCode(got), "0");
}

// configqz make --dos: the text on the DOS viewer beside configqz, shown under DOS; info,
// set and extract work on the DOS document as on a native one.
TEST_F(DosViewer, ConfigqzMakesADosDocument) {
  const fs::path dir = fs::temp_directory_path() / ("kivo-dos-make-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "notes.txt", std::ios::binary) << "First note\nSecond note\n";
  const std::string tool = std::string("'") + KIVO_CONFIGQZ + "'";
  const std::string exe = (dir / "README.EXE").string();
  ASSERT_EQ(std::system((tool + " make '" + (dir / "notes.txt").string() + "' -o '" + exe +
                         "' --dos --title Notes --date '12/21/26 02:00'")
                            .c_str()),
            0);
  ASSERT_EQ(std::system((tool + " set '" + exe + "' --title 'New title'").c_str()), 0);
  ASSERT_EQ(
      std::system((tool + " info '" + exe + "' > '" + (dir / "info.txt").string() + "'").c_str()),
      0);
  ASSERT_EQ(std::system(
                (tool + " extract '" + exe + "' -o '" + (dir / "back.txt").string() + "'").c_str()),
            0);
  const std::string info = ReadFile(dir / "info.txt");
  const std::string back = ReadFile(dir / "back.txt");
  const std::string document = ReadFile(exe);
  fs::remove_all(dir);
  EXPECT_NE(info.find("MZ"), std::string::npos) << info;
  EXPECT_EQ(back, "First note\nSecond note\n");

  Files got = RunViewer("", {"S", kEsc}, document);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(s.Row(2), "First note");
  EXPECT_EQ(s.Row(3), "Second note");
  EXPECT_EQ(s.Row(25).substr(0, 11), "==New title");
  EXPECT_EQ(ExitCode(got), "0");
}

// What make dos builds: the viewer with the guide attached shows the guide.
TEST_F(DosViewer, BuiltViewerShowsTheGuide) {
  const std::string exe = ReadFile(fs::path(KIVO_DOS_DIR) / "GUIDE.EXE");
  std::ifstream guide(fs::path(KIVO_SOURCE_DIR) / "docs" / "guide.txt");
  std::string firstLine;
  std::getline(guide, firstLine);
  ASSERT_FALSE(exe.empty());
  Files got = RunViewer("", {"S", kEsc}, exe);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(s.Row(2), firstLine.substr(0, 80));
  EXPECT_EQ(s.Row(25).substr(0, 19), "==KIVO User's Guide");
  EXPECT_EQ(ExitCode(got), "0");
}

TEST_F(DosViewer, SearchMovesToTheMatchAndShowsItInTheFoundColours) {
  std::vector<std::string> items = {"352F"};  // "/"
  for (const std::string& key : Typed("line 42:")) items.push_back(key);
  items.insert(items.end(), {"S", kEnter, "S", kRight, "S", kEsc});
  Files got = RunViewer("", items);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "15 of 15\r\n");

  const Screen prompt = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_NE(prompt.Row(25).find("line 42:"), std::string::npos) << prompt.Row(25);

  const Screen found = ParseScreen(got["SNAP2.BIN"]);
  int row = 0;
  for (int r = 2; r <= 24; ++r)
    if (found.Row(r).rfind("Line 42:", 0) == 0) row = r;
  ASSERT_NE(row, 0) << "line 42 is not on the screen";
  for (int column = 1; column <= 8; ++column) EXPECT_EQ(found.Attribute(row, column), kFoundAttr);
  EXPECT_EQ(found.Attribute(row, 9), kTextAttr);

  const Screen right = ParseScreen(got["SNAP3.BIN"]);
  EXPECT_EQ(right.Row(row), LineText(42).substr(1));
  EXPECT_EQ(ExitCode(got), "0");
}

// The usage text on the screen: asked for with /? (exit code 0), or after a second file
// specification (exit code 1).
TEST_F(DosViewer, UsageTextForHelpAndForAnUnexpectedParameter) {
  struct Case {
    const char* args;
    const char* first;  // a line that only this case shows, "" for none
    const char* code;
  };
  for (const Case& c :
       {Case{"/?", "", "0"}, Case{"one two", "Unexpected parameter \"TWO\"", "1"}}) {
    SCOPED_TRACE(c.args);
    Files got = RunViewer(c.args, {});
    ASSERT_EQ(got.count("TIMEOUT"), 0u);
    const Screen s = ParseScreen(got["SCREEN.BIN"]);
    std::string screen;
    for (int row = 1; row <= s.rows; ++row) screen += s.Row(row) + "\n";
    EXPECT_NE(screen.find("Command syntax:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\n  /? or /HELP or HELP gives you this syntactical help\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("Unexpected parameter") != std::string::npos, *c.first != 0) << screen;
    if (*c.first != 0) {
      EXPECT_NE(screen.find(std::string("\n") + c.first + "\n"), std::string::npos) << screen;
    }
    EXPECT_EQ(ExitCode(got), c.code);
  }
}

// The viewer with its first tail block's length pointing far beyond the file: the document
// block that should follow it cannot be read.
std::string WithCorruptedTail(std::string exe) {
  const auto byte = [&exe](size_t i) { return static_cast<uint8_t>(exe[i]); };
  const size_t last = byte(2) | byte(3) << 8, pages = byte(4) | byte(5) << 8;
  const size_t image = last != 0 ? (pages - 1) * 512 + last : pages * 512;
  if (image + 4 < exe.size()) exe.replace(image, 4, std::string("\x00\x00\x00\x70", 4));
  return exe;
}

TEST_F(DosViewer, CorruptedTailEndsWithTheFailureLine) {
  const std::string exe = WithCorruptedTail(*viewer);
  ASSERT_NE(exe, *viewer);
  Files got = RunViewer("", {}, exe);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SCREEN.BIN"]);
  std::string screen;
  for (int row = 1; row <= s.rows; ++row) screen += s.Row(row) + "\n";
  EXPECT_NE(screen.find("\nIllegal function call in module KIVOINCL at address 1000:0210\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(ExitCode(got), "2");
}

// DOSBox's own mouse driver answers the reset: the top bar with the mouse buttons, at 25 and
// at 50 rows. The pointer that the driver draws on the screen does not disturb the text.
TEST_F(DosViewer, MouseDriverPresentGivesTheButtonTopBar) {
  Files got = RunViewer("", {"S", kPgDn, "S", kAltE, "S", kEsc}, *viewer, "svga_s3", {}, "", "");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "6 of 6\r\n");
  const Screen first = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(first.Row(1), kMouseTopBar);
  ExpectDocumentRows(first, 1);
  const Screen page = ParseScreen(got["SNAP2.BIN"]);
  EXPECT_EQ(page.Row(1), kMouseTopBar);
  ExpectDocumentRows(page, 21);
  const Screen tall = ParseScreen(got["SNAP3.BIN"]);  // the mode change with a mouse present
  ASSERT_EQ(tall.rows, 50);
  EXPECT_EQ(tall.Row(1), kMouseTopBar);
  EXPECT_EQ(tall.Row(2), LineText(21));
  EXPECT_EQ(ExitCode(got), "0");
}

// The scripted driver: the pointer starts on [F1=Help] (a click there shows the help screen),
// a click on [PgDn] pages, one on the up arrow moves a line up, the right button ends the
// run. The driver is reset once at the start and once at the end.
TEST_F(DosViewer, MouseClicksOnTheTopBarAndTheRightButtonEnds) {
  Files got = RunViewer("", {"S", "L", "S", kEsc, "M0153", "L", "S", "M0175", "L", "S", "R"},
                        *viewer, "svga_s3", {}, "", "/M");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "11 of 11\r\n");
  const Screen first = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(first.Row(1), kMouseTopBar);
  ExpectDocumentRows(first, 1);
  const Screen help = ParseScreen(got["SNAP2.BIN"]);
  EXPECT_EQ(help.Row(2).substr(0, 15), "Available keys:");
  ExpectDocumentRows(ParseScreen(got["SNAP3.BIN"]), 21);  // [PgDn]
  ExpectDocumentRows(ParseScreen(got["SNAP4.BIN"]), 20);  // the up arrow
  EXPECT_EQ(ExitCode(got), "0");
  // Calls of functions 0 to 8, then the limits.
  const std::string calls = got["MOUSE.TXT"];
  EXPECT_EQ(calls.substr(0, 2), "2 ") << calls;
}

// A click in an input field ends it as Enter does: the search for what was typed runs.
TEST_F(DosViewer, MouseClickEndsAnInputField) {
  Files got = RunViewer("", {"352F", "0034", "L", "S", kEsc}, *viewer, "svga_s3", {}, "", "/M");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "5 of 5\r\n");
  const Screen found = ParseScreen(got["SNAP1.BIN"]);
  int row = 0;
  for (int r = 2; r <= 24; ++r)
    if (found.Row(r).rfind("Line 4:", 0) == 0) row = r;
  ASSERT_NE(row, 0) << "line 4 is not on the screen";
  EXPECT_EQ(found.Attribute(row, 6), kFoundAttr);
  EXPECT_EQ(found.Attribute(row, 7), kTextAttr);
  EXPECT_EQ(ExitCode(got), "0");
  // Leaving the field gives the pointer the whole screen again: x 1 to 640, y 1 to 200.
  const std::string calls = got["MOUSE.TXT"];
  EXPECT_NE(calls.find(" 1 640 1 200\r\n"), std::string::npos) << calls;
}

// Drive A: without a disk (the feeder's /C): DOS's critical error never brings up its prompt.
// The copy dialog's tests of the name answer no and the copy's open ends the run with the
// failure line for a drive that is not ready.
TEST_F(DosViewer, DriveWithoutADiskIsAFailureWithoutThePrompt) {
  std::vector<std::string> items = {kAltD, "0066"};  // Alt-D, f
  for (const std::string& key : Typed("a:\\copy.txt")) items.push_back(key);
  items.push_back(kEnter);
  Files got = RunViewer("", items, *viewer, "svga_s3", {}, "", "/N /C");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SCREEN.BIN"]);
  std::string screen;
  for (int row = 1; row <= s.rows; ++row) screen += s.Row(row) + "\n";
  EXPECT_NE(screen.find("\nDisk not ready in module KIVOINCL at address 1000:0410\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(ExitCode(got), "2");
  const std::string answers = got["CRITICAL.TXT"];
  EXPECT_FALSE(answers.empty());
  EXPECT_EQ(answers.find_first_not_of('F'), std::string::npos) << answers;
}

// Ctrl-Break while the viewer runs changes nothing, and the viewer gives back every interrupt
// vector it took: at its normal end, and at a run-time failure.
TEST_F(DosViewer, CtrlBreakIsIgnoredAndTheVectorsComeBack) {
  std::ifstream in(fs::path(KIVO_DOS_DIR) / "dosprobe.exe", std::ios::binary);
  std::ostringstream probe;
  probe << in.rdbuf();
  std::vector<std::string> batch = {"KEYFEED /N S B S 5000 S 011B", "DOSPROBE VECTORS > V0.TXT",
                                    "DOC"};
  for (const std::string& line : ExitCodeLines("RC.TXT")) batch.push_back(line);
  batch.insert(batch.end(), {"DOSPROBE VECTORS > V1.TXT", "KEYFEED /D", "BAD"});
  for (const std::string& line : ExitCodeLines("RCBAD.TXT")) batch.push_back(line);
  batch.push_back("DOSPROBE VECTORS > V2.TXT");
  Files got = RunInDosbox({{"DOC.EXE", *viewer},
                           {"BAD.EXE", WithCorruptedTail(*viewer)},
                           {"KEYFEED.EXE", *keyfeed},
                           {"DOSPROBE.EXE", probe.str()}},
                          batch);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "6 of 6\r\n");
  ExpectDocumentRows(ParseScreen(got["SNAP1.BIN"]), 1);
  ExpectDocumentRows(ParseScreen(got["SNAP2.BIN"]), 1);  // after Ctrl-Break
  ExpectDocumentRows(ParseScreen(got["SNAP3.BIN"]), 2);  // keys still work
  EXPECT_EQ(ExitCode(got), "0");
  std::string rcBad = got["RCBAD.TXT"];
  EXPECT_EQ(rcBad.substr(0, 1), "2");
  ASSERT_FALSE(got["V0.TXT"].empty());
  EXPECT_NE(got["V0.TXT"].find("27="), std::string::npos) << got["V0.TXT"];
  EXPECT_EQ(got["V1.TXT"], got["V0.TXT"]);
  EXPECT_EQ(got["V2.TXT"], got["V0.TXT"]);
}

// Printing to the port the command line names, here a file: the whole document and then the
// screen, each with the settings file's INITW (for a wide document) before it and AFTERF or AFTERP
// after it, then a page eject (form feed, CR, LF) appended.
TEST_F(DosViewer, PrintingToAFilePortWithTheControlStringsAndAPageEject) {
  Files got = RunViewer(
      "/PPRINTED.TXT", {kAltP, "0066", "S", kAltP, "0073", kCtrlF, "S", kEsc}, *viewer, "svga_s3",
      {{"KIVO.INI", "INITT=/027E\r\nINITW=/027W\r\nAFTERF=<F>\r\nAFTERP=<P>\r\n"}});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "8 of 8\r\n");
  std::string document, screen;
  for (int i = 1; i <= kLines; ++i) document += LineText(i) + "\r\n";
  for (int i = 1; i <= 23; ++i) screen += LineText(i) + "\r\n";
  // The document has lines wider than 80 columns: INITW, not INITT.
  EXPECT_EQ(got["PRINTED.TXT"], "\x1bW" + document + "<F>\x1bW" + screen + "<P>\f\r\n");
  ExpectDocumentRows(ParseScreen(got["SNAP1.BIN"]), 1);
  ExpectDocumentRows(ParseScreen(got["SNAP2.BIN"]), 1);
  EXPECT_EQ(ExitCode(got), "0");
}

// The user's settings file names a file as the port, as it is written: the print and the page
// eject are appended to it.
TEST_F(DosViewer, SettingsFilesFilePortTakesThePrint) {
  Files got = RunViewer("", {kAltP, "0066", kCtrlF, "S", kEsc}, *viewer, "svga_s3",
                        {{"KIVO.INI", "PORT=PRINTED.TXT\r\nAFTERF=<F>\r\n"}});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "5 of 5\r\n");
  std::string document;
  for (int i = 1; i <= kLines; ++i) document += LineText(i) + "\r\n";
  EXPECT_EQ(got["PRINTED.TXT"], document + "<F>\f\r\n");
  ExpectDocumentRows(ParseScreen(got["SNAP1.BIN"]), 1);
  EXPECT_EQ(ExitCode(got), "0");
}

// The printer device NUL takes a print and a page eject, and no file is made.
TEST_F(DosViewer, PrintingToTheNulDevice) {
  Files got = RunViewer("/PNUL:", {kAltP, "0066", kCtrlF, "S", kEsc});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "5 of 5\r\n");
  EXPECT_EQ(got.count("NUL"), 0u);
  ExpectDocumentRows(ParseScreen(got["SNAP1.BIN"]), 1);
  EXPECT_EQ(ExitCode(got), "0");
}

// A printer that does not answer, or has no paper (the feeder's /C makes LPT2 and LPT3 so):
// DOS's critical error becomes the failure line, without DOS's prompt.
TEST_F(DosViewer, PrinterErrorsEndWithTheFailureLine) {
  for (const auto& [port, text] :
       {std::pair{"LPT2:", "Device timeout"}, std::pair{"LPT3:", "Out of paper"}}) {
    SCOPED_TRACE(port);
    Files got =
        RunViewer(std::string("/P") + port, {kAltP, "0066"}, *viewer, "svga_s3", {}, "", "/N /C");
    ASSERT_EQ(got.count("TIMEOUT"), 0u);
    const Screen s = ParseScreen(got["SCREEN.BIN"]);
    std::string screen;
    for (int row = 1; row <= s.rows; ++row) screen += s.Row(row) + "\n";
    EXPECT_NE(screen.find(std::string("\n") + text + " in module KIVOINCL at address 1000:0430\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(ExitCode(got), "2");
    EXPECT_EQ(got["CRITICAL.TXT"], "F");
  }
}

// The DOS file viewer, KIVO.EXE as the build makes it: the files a specification or a list
// file names, Ctrl-PgDn (7600h) and Ctrl-PgUp (8400h) through them, files of LF and of CR
// lines viewed, searched and copied whole.
class DosFileViewer : public DosViewer {
 protected:
  static void SetUpTestSuite() {
    DosViewer::SetUpTestSuite();
    fileViewer = new std::string(ReadFile(fs::path(KIVO_DOS_DIR) / "KIVO.EXE"));
    ASSERT_FALSE(fileViewer->empty());
  }
  static Files ViewFiles(const std::string& args, const std::vector<std::string>& items) {
    return RunViewer(args, items, *fileViewer, "svga_s3",
                     {{"A.TXT", "alpha one\r\nalpha two\r\n"},
                      {"B.TXT", "unix one\nunix two\nunix three\n"},
                      {"C.DOC", "mac one\rmac two\r"},
                      {"LIST.LST", "C.DOC\r\n\r\nB.TXT\r\n"}});
  }
  static inline std::string* fileViewer = nullptr;
};

constexpr char kCtrlPgDn[] = "7600";
constexpr char kCtrlPgUp[] = "8400";

TEST_F(DosFileViewer, PatternFilesInTurnWithCtrlPgDnAndCtrlPgUp) {
  Files got = ViewFiles("*.TXT", {"S", kCtrlPgDn, "S", kCtrlPgDn, "S", kCtrlPgUp, "S", kEsc});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "8 of 8\r\n");
  const Screen first = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(first.Row(2), "alpha one");
  EXPECT_EQ(first.Row(25).substr(0, 11), "==A.TXT 1/2");
  EXPECT_NE(first.Row(25).find("Line     1:    2 Col    1:   9"), std::string::npos)
      << first.Row(25);
  const Screen next = ParseScreen(got["SNAP2.BIN"]);
  EXPECT_EQ(next.Row(2), "unix one");  // LF lines, whole
  EXPECT_EQ(next.Row(4), "unix three");
  EXPECT_EQ(next.Row(25).substr(0, 11), "==B.TXT 2/2");
  const Screen last = ParseScreen(got["SNAP3.BIN"]);  // at the last file: nothing changes
  EXPECT_EQ(last.Row(25), next.Row(25));
  EXPECT_EQ(ParseScreen(got["SNAP4.BIN"]).Row(25).substr(0, 11), "==A.TXT 1/2");
  EXPECT_EQ(ExitCode(got), "0");
}

// "Reading file..." is on the screen while each file is read: the start-up line for the first
// (the feeder's /R pictures the first read of the start and the first after each key), the
// status row over the last file's screen for the next.
TEST_F(DosFileViewer, ReadingFileIsShownWhileEachFileIsRead) {
  Files got = RunViewer("*.TXT", {kCtrlPgDn, "S", kCtrlPgUp, kEsc}, *fileViewer, "svga_s3",
                        {{"A.TXT", "alpha one\r\n"}, {"B.TXT", "unix one\n"}}, "", "/N /R");
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["FEED.TXT"], "4 of 4\r\n");
  EXPECT_EQ(ParseScreen(got["SNAP1.BIN"]).Row(1),
            "KIVO file viewer               Last revised 03/31/93    Reading file...");
  for (const auto& [picture, file] :
       {std::pair{"SNAP2.BIN", "alpha one"}, {"SNAP4.BIN", "unix one"}}) {
    SCOPED_TRACE(picture);
    const Screen reading = ParseScreen(got[picture]);
    EXPECT_EQ(reading.Row(2), file);  // the last file's screen stays above it
    EXPECT_EQ(reading.Row(25), "Reading file...");
    EXPECT_EQ(reading.Attribute(25, 1), kBarAttr);
    EXPECT_EQ(reading.Attribute(25, 80), kBarAttr);
  }
  const Screen next = ParseScreen(got["SNAP3.BIN"]);  // drawn over it
  EXPECT_EQ(next.Row(2), "unix one");
  EXPECT_EQ(next.Row(25).substr(0, 11), "==B.TXT 2/2");
  EXPECT_EQ(ExitCode(got), "0");
}

TEST_F(DosFileViewer, AListFileInItsOrder) {
  Files got = ViewFiles("@LIST.LST", {"S", kCtrlPgDn, "S", kEsc});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen first = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(first.Row(2), "mac one");  // CR lines, whole
  EXPECT_EQ(first.Row(3), "mac two");
  EXPECT_EQ(first.Row(25).substr(0, 11), "==C.DOC 1/2");
  EXPECT_EQ(ParseScreen(got["SNAP2.BIN"]).Row(25).substr(0, 11), "==B.TXT 2/2");
  EXPECT_EQ(ExitCode(got), "0");
}

TEST_F(DosFileViewer, NothingMatchingEndsWithCode1) {
  Files got = ViewFiles("NONE*.XYZ", {});
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen s = ParseScreen(got["SCREEN.BIN"]);
  std::string screen;
  for (int row = 1; row <= s.rows; ++row) screen += s.Row(row) + "\n";
  EXPECT_NE(screen.find("\nNo file matches \"NONE*.XYZ\".\n"), std::string::npos) << screen;
  EXPECT_EQ(ExitCode(got), "1");
}

// A CR file and an LF file (the list's order): a search finds the line and shows the match in
// place.
TEST_F(DosFileViewer, CrAndLfFilesAreSearchedWhole) {
  std::vector<std::string> items = {"352F"};  // "/"
  TypedLine(items, "two");
  items.insert(items.end(), {"S", kCtrlPgDn, "352F"});
  TypedLine(items, "three");
  items.insert(items.end(), {"S", kEsc});
  Files got = ViewFiles("@LIST.LST", items);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  const Screen cr = ParseScreen(got["SNAP1.BIN"]);
  EXPECT_EQ(cr.Row(2), "mac two");
  EXPECT_NE(cr.Row(25).find("Line     2:    2"), std::string::npos) << cr.Row(25);
  for (int column = 5; column <= 7; ++column) EXPECT_EQ(cr.Attribute(2, column), kFoundAttr);
  EXPECT_EQ(cr.Attribute(2, 8), kTextAttr);
  const Screen lf = ParseScreen(got["SNAP2.BIN"]);
  EXPECT_EQ(lf.Row(2), "unix three");
  EXPECT_NE(lf.Row(25).find("Line     3:    3"), std::string::npos) << lf.Row(25);
  for (int column = 6; column <= 10; ++column) EXPECT_EQ(lf.Attribute(2, column), kFoundAttr);
  EXPECT_EQ(lf.Attribute(2, 5), kTextAttr);
  EXPECT_EQ(ExitCode(got), "0");
}

// A copy writes the lines with their own ends.
TEST_F(DosFileViewer, CrAndLfFilesAreCopiedWithTheirOwnEnds) {
  std::vector<std::string> items = {kAltD, "0066"};
  TypedLine(items, "cr.out");
  items.insert(items.end(), {kCtrlPgDn, kAltD, "0066"});
  TypedLine(items, "lf.out");
  items.push_back(kEsc);
  Files got = ViewFiles("@LIST.LST", items);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(got["CR.OUT"], "mac one\rmac two\r");
  EXPECT_EQ(got["LF.OUT"], "unix one\nunix two\nunix three\n");
  EXPECT_EQ(ExitCode(got), "0");
}

// The viewed file takes no copy: the invalid-name message, and the file as it was.
TEST_F(DosFileViewer, ACopyOntoTheViewedFileIsRefused) {
  std::vector<std::string> items = {kCtrlPgDn, kAltD, "0066"};
  TypedLine(items, "b.txt");
  items.insert(items.end(), {"S", kEsc, kEsc});
  Files got = ViewFiles("@LIST.LST", items);
  ASSERT_EQ(got.count("TIMEOUT"), 0u);
  EXPECT_EQ(ParseScreen(got["SNAP1.BIN"]).Row(25),
            "Invalid file name; try Alt-C again with new name");
  EXPECT_EQ(got["B.TXT"], "unix one\nunix two\nunix three\n");
  EXPECT_EQ(ExitCode(got), "0");
}

}  // namespace
}  // namespace kivo::dostest
