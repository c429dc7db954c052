// The host platform seen from a real terminal: the probe program's screen through libvterm,
// with real key and mouse sequences, resizes, signals and the terminal it leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "harness.h"
#include "platform/cp437.h"

namespace kivo::e2e {
namespace {

constexpr int kKeysRow = 21;  // the probe's keys so far

std::string Padded(std::string text, size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

std::unique_ptr<Terminal> StartProbe(const std::string& mode, int rows = 25, int cols = 80,
                                     std::vector<std::pair<std::string, std::string>> env = {}) {
  LaunchOptions options;
  options.rows = rows;
  options.cols = cols;
  options.env = std::move(env);
  return std::make_unique<Terminal>(std::vector<std::string>{ProgramPath("platform_probe"), mode},
                                    options);
}

// Ends the probe with 'q' and expects a clean exit.
void Quit(Terminal& t) {
  t.Send("q");
  auto status = t.WaitExit();
  ASSERT_TRUE(status) << "the probe did not end on 'q'\n" << t.ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Glyphs: every byte is shown as its code page 437 character and none is obeyed.

TEST(ProbeGlyphs, EveryByteShowsAsItsCodePage437Character) {
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  for (int b = 0; b < 256; ++b) {
    int row = 2 + b / 32, col = 1 + b % 32;
    EXPECT_EQ(t->CellAt(row, col).ch, Cp437ToUnicode(static_cast<uint8_t>(b)))
        << "byte " << b << " at row " << row << " column " << col;
  }
  // A few glyphs by sight, so that a wrong table cannot pass by agreeing with itself.
  EXPECT_EQ(t->CellAt(2, 2).ch, U'\u263A');   // 1, the smiley
  EXPECT_EQ(t->CellAt(2, 28).ch, U'\u2190');  // 27, the left arrow
  EXPECT_EQ(t->CellAt(5, 32).ch, U'\u2302');  // 127, the house
  EXPECT_EQ(t->CellAt(8, 14).ch, U'\u2550');  // 205, the double line
  EXPECT_EQ(t->CellAt(9, 32).ch, U'\u00A0');  // 255
  Quit(*t);
}

TEST(ProbeGlyphs, ControlBytesInTheTextAreShownNotObeyed) {
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  // Row 10 holds ESC [ 2 J ESC [ H, SO X SI, BEL and an 8-bit CSI before "2J end".
  std::string expected = Utf8(U'\u2190') + "[2J" + Utf8(U'\u2190') + "[H" + Utf8(U'\u266B') + "X" +
                         Utf8(U'\u263C') + Utf8(U'\u2022') + Utf8(U'\u00A2') + "2J end";
  EXPECT_EQ(t->RowText(10).substr(0, expected.size()), expected);
  // Nothing was cleared or moved: the rows around it are intact.
  EXPECT_EQ(t->RowText(1).substr(0, 7), "ROW ONE");
  EXPECT_EQ(t->RowText(25).substr(0, 10), "STATUS ROW");
  EXPECT_EQ(t->CellAt(9, 1).ch, Cp437ToUnicode(224));
  Quit(*t);

  EXPECT_EQ(StrayControls(t->Output()), "");
}

TEST(ProbeGlyphs, AsciiLocaleWritesOnlyAsciiBytes) {
  auto t = StartProbe("glyphs", 25, 80, {{"LANG", "C"}, {"LC_ALL", "C"}});
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  EXPECT_EQ(t->CellAt(3, 2).ch, U'!');  // 33 stays itself
  Quit(*t);
  for (char c : t->Output())
    EXPECT_LT(static_cast<uint8_t>(c), 0x80) << "a non-ASCII byte in a non-UTF-8 locale";
}

// ---------------------------------------------------------------------------------------------
// Colours: PC colour order mapped to the terminal's.

// The ANSI colour of a PC colour 0-7 (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

TEST(ProbeColours, PcColoursLandOnTheirTerminalColours) {
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  for (int fg = 0; fg < 16; ++fg) {
    ScreenCell c = t->CellAt(11, 2 * fg + 1);
    EXPECT_EQ(c.ch, static_cast<char32_t>('A' + fg));
    EXPECT_EQ(c.fg, kAnsiOfPc[fg & 7] + (fg & 8)) << "PC foreground " << fg;
    EXPECT_EQ(c.bg, 0) << "PC foreground " << fg;
    EXPECT_FALSE(c.blink);
  }
  for (int bg = 0; bg < 8; ++bg) {
    ScreenCell c = t->CellAt(12, 2 * bg + 1);
    EXPECT_EQ(c.bg, kAnsiOfPc[bg]) << "PC background " << bg;
    EXPECT_EQ(c.fg, 15) << "PC background " << bg;
  }
  // The named cases, spelled out.
  EXPECT_EQ(t->CellAt(11, 3).fg, 4);    // PC blue 1 -> ANSI 4
  EXPECT_EQ(t->CellAt(11, 9).fg, 1);    // PC red 4 -> ANSI 1
  EXPECT_EQ(t->CellAt(11, 13).fg, 3);   // PC brown 6 -> ANSI 3
  EXPECT_EQ(t->CellAt(11, 19).fg, 12);  // PC bright blue 9 -> ANSI 12
  // Bit 7 blinks: yellow (14 -> 11) on red (4 -> 1).
  ScreenCell k = t->CellAt(13, 1);
  EXPECT_TRUE(k.blink);
  EXPECT_EQ(k.fg, 11);
  EXPECT_EQ(k.bg, 1);
  // Row 1 and the status row: bright white on blue; a glyph row: light grey on black.
  EXPECT_EQ(t->CellAt(1, 1).fg, 15);
  EXPECT_EQ(t->CellAt(1, 1).bg, 4);
  EXPECT_EQ(t->CellAt(25, 80).bg, 4);
  EXPECT_EQ(t->CellAt(3, 1).fg, 7);
  EXPECT_EQ(t->CellAt(3, 1).bg, 0);
  Quit(*t);
}

TEST(ProbeColours, EightColourTerminalShowsBrightForegroundsBold) {
  auto t = StartProbe("glyphs", 25, 80, {{"TERM", "xterm"}});
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  for (int fg = 0; fg < 16; ++fg) {
    ScreenCell c = t->CellAt(11, 2 * fg + 1);
    EXPECT_EQ(c.fg, kAnsiOfPc[fg & 7]) << "PC foreground " << fg;
    EXPECT_EQ(c.bold, fg >= 8) << "PC foreground " << fg;
  }
  Quit(*t);
}

// ---------------------------------------------------------------------------------------------
// Keys: xterm sequences decode to what the PC keyboard service returned.

struct KeyCase {
  const char* name;
  std::string_view bytes;
  const char* code;  // as the probe echoes it: "13", "0,72"
};

const KeyCase kKeyCases[] = {
    {"Up", "\x1b[A", "0,72"},
    {"Down", "\x1b[B", "0,80"},
    {"Right", "\x1b[C", "0,77"},
    {"Left", "\x1b[D", "0,75"},
    {"UpApplicationMode", "\x1bOA", "0,72"},
    {"DownApplicationMode", "\x1bOB", "0,80"},
    {"Home", "\x1b[H", "0,71"},
    {"End", "\x1b[F", "0,79"},
    {"HomeApplicationMode", "\x1bOH", "0,71"},
    {"EndApplicationMode", "\x1bOF", "0,79"},
    {"PgUp", "\x1b[5~", "0,73"},
    {"PgDn", "\x1b[6~", "0,81"},
    {"Insert", "\x1b[2~", "0,82"},
    {"Delete", "\x1b[3~", "0,83"},
    {"F1", "\x1bOP", "0,59"},
    {"F2", "\x1bOQ", "0,60"},
    {"F3", "\x1bOR", "0,61"},
    {"F5", "\x1b[15~", "0,63"},
    {"F10", "\x1b[21~", "0,68"},
    {"CtrlLeft", "\x1b[1;5D", "0,115"},
    {"CtrlRight", "\x1b[1;5C", "0,116"},
    {"CtrlPgUp", "\x1b[5;5~", "0,132"},
    {"CtrlPgDn", "\x1b[6;5~", "0,118"},
    {"ShiftTab", "\x1b[Z", "0,15"},
    {"AltE",
     "\x1b"
     "e",
     "0,18"},
    {"AltR", "\x1br", "0,19"},
    {"AltM", "\x1bm", "0,50"},
    {"AltB",
     "\x1b"
     "b",
     "0,48"},
    {"AltU", "\x1bu", "0,22"},
    {"AltC",
     "\x1b"
     "c",
     "0,46"},
    {"AltD",
     "\x1b"
     "d",
     "0,32"},
    {"AltP", "\x1bp", "0,25"},
    {"AltJ", "\x1bj", "0,36"},
    {"AltG", "\x1bg", "0,34"},
    {"AltX", "\x1bx", "0,45"},
    {"Enter", "\r", "13"},
    {"BackspaceDel", "\x7f", "8"},
    {"BackspaceCtrlH", "\x08", "8"},
    {"Tab", "\t", "9"},
    {"BareEsc", "\x1b", "27"},
    {"CtrlF", "\x06", "6"},
    {"CtrlP", "\x10", "16"},
    {"Slash", "/", "47"},
    {"LetterA", "a", "97"},
    {"Plus", "+", "43"},
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class ProbeKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ProbeKeys, DecodesToThePcCode) {
  const KeyCase& c = GetParam();
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  t->Send(c.bytes);
  std::string expected = std::string("#1 key ") + c.code + " ";
  ASSERT_TRUE(t->WaitForText(expected)) << "for " << c.name << "\n" << t->ScreenText();
  // One key, not a sequence taken apart: the next key is the second.
  t->Send("z");
  const std::string history = Padded(std::string("keys: ") + c.code + " 122");
  EXPECT_TRUE(t->WaitUntil([&] { return t->RowText(kKeysRow) == history; }))
      << "expected " << history << "\n"
      << t->ScreenText();
  Quit(*t);
}

INSTANTIATE_TEST_SUITE_P(Xterm, ProbeKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeKeyStream, KeysSentTogetherArriveOneByOneInOrder) {
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  t->Send(std::string(keys::kUp) + std::string(keys::kPgDn) + "x" + std::string(keys::kF1) +
          std::string(keys::kEnter));
  const std::string history = Padded("keys: 0,72 0,81 120 0,59 13");
  EXPECT_TRUE(t->WaitUntil([&] { return t->RowText(kKeysRow) == history; })) << t->ScreenText();
  Quit(*t);
}

// ---------------------------------------------------------------------------------------------
// Leaving: the terminal is put back on every way out.

TEST(ProbeEnding, NormalEndRestoresTheTerminalAndKeepsTheLastScreen) {
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  TerminalModes running = t->Modes();
  EXPECT_FALSE(running.canonical) << "the keyboard is read in raw mode";
  EXPECT_FALSE(running.echo);
  EXPECT_FALSE(running.altScreen) << "the alternate screen is not used";
  Quit(*t);
  EXPECT_TRUE(t->Modes().Clean()) << t->Modes().Describe();
  EXPECT_TRUE(t->HasText("ROW ONE")) << t->ScreenText();
}

TEST(ProbeEnding, RunTimeFailurePrintsItsLineRestoresTheTerminalAndExitsWith2) {
  auto t = StartProbe("fail");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  t->Send("x");
  auto status = t->WaitExit();
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(status->exited && status->code == 2) << status->Describe();
  EXPECT_TRUE(t->HasText("Illegal function call in module KIVOINCL at address "))
      << t->ScreenText();
  EXPECT_TRUE(t->Modes().Clean()) << t->Modes().Describe();
}

// The screen stays as the failure found it: the status row is not cleared, and on a terminal
// taller than the screen nothing scrolls; the failure line comes below the screen.
TEST(ProbeEnding, RunTimeFailureLeavesTheStatusRowAndTheScreenInPlace) {
  auto t = StartProbe("fail", 30, 80);
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  t->Send("x");
  auto status = t->WaitExit();
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_EQ(t->RowText(1).substr(0, 7), "ROW ONE") << t->ScreenText();
  EXPECT_EQ(t->RowText(25).substr(0, 10), "STATUS ROW") << t->ScreenText();
  EXPECT_EQ(t->RowText(26).substr(0, 21), "Illegal function call") << t->ScreenText();
}

class ProbeSignals : public ::testing::TestWithParam<int> {};

TEST_P(ProbeSignals, EndTheRunAndRestoreTheTerminal) {
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  ASSERT_FALSE(t->Modes().canonical);
  t->Signal(GetParam());
  auto status = t->WaitExit();
  ASSERT_TRUE(status) << "the probe kept running after " << strsignal(GetParam());
  EXPECT_FALSE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(t->Modes().Clean()) << t->Modes().Describe();
}

// Every signal whose default action ends a process (SIGINT and SIGQUIT can only come from
// outside, as raw mode turns their keys off).
INSTANTIATE_TEST_SUITE_P(Host, ProbeSignals,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1,
                                           SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                                           SIGABRT, SIGSEGV, SIGRTMIN, SIGRTMAX),
                         [](const auto& info) {
                           if (info.param >= SIGRTMIN)
                             return std::string(info.param == SIGRTMIN ? "SIGRTMIN" : "SIGRTMAX");
                           return std::string("SIG") + sigabbrev_np(info.param);
                         });

TEST(ProbeSignals, TheEndingSignalIsTheStatusTheParentSees) {
  auto t = StartProbe("glyphs");
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  t->Signal(SIGUSR1);
  auto status = t->WaitExit();
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(!status->exited && status->signal == SIGUSR1) << status->Describe();
}

// A file-size limit makes the write fail: the run ends with "Disk full", not by SIGXFSZ.
TEST(ProbeEnding, AFileSizeLimitEndsTheWriteWithDiskFull) {
  char dir[] = "/tmp/kivo-fsize-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/big.out";
  LaunchOptions options;
  options.rows = 25;
  options.cols = 80;
  Terminal t({"/bin/sh", "-c", "ulimit -f 16 && exec \"$0\" bigwrite \"$1\"",
              ProgramPath("platform_probe"), file},
             options);
  ASSERT_TRUE(t.WaitForText("STATUS ROW")) << t.ScreenText();
  t.Send("x");
  auto status = t.WaitExit();
  ASSERT_TRUE(status) << t.ScreenText();
  EXPECT_TRUE(status->exited && status->code == 2) << status->Describe();
  EXPECT_TRUE(t.HasText("Disk full in module KIVOINCL at address ")) << t.ScreenText();
  EXPECT_TRUE(t.Modes().Clean()) << t.Modes().Describe();
  std::remove(file.c_str());
  rmdir(dir);
}

// ---------------------------------------------------------------------------------------------
// Typed ahead: keys typed while the program was busy do not end the wait that follows.

TEST(ProbeTypeAhead, AKeyTypedDuringASlowStepDoesNotEndTheNextWait) {
  char dir[] = "/tmp/kivo-ahead-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string mark = std::string(dir) + "/go";
  LaunchOptions options;
  options.rows = 25;
  options.cols = 80;
  Terminal t({ProgramPath("platform_probe"), "typeahead", mark}, options);
  ASSERT_TRUE(t.WaitForText("ready")) << t.ScreenText();
  t.Send("g");
  // "busy" reaches the terminal before the slow step (a write) even though no key is read.
  ASSERT_TRUE(t.WaitForText("busy")) << t.ScreenText();
  t.Send("x");  // typed while busy: lands in the terminal's queue before the wait
  std::FILE* f = std::fopen(mark.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_TRUE(t.WaitForText("message")) << t.ScreenText();
  t.Send("y");
  ASSERT_TRUE(t.WaitForText("got ")) << t.ScreenText();
  EXPECT_EQ(t.RowText(1).substr(0, 7), "got 121") << "the wait ended on the key typed before it";
  Quit(t);
  std::remove(mark.c_str());
  rmdir(dir);
}

// ---------------------------------------------------------------------------------------------
// The scroll region: set to the text rows while the screen is up, the whole screen again on
// every way out.

struct WayOut {
  const char* name;
  void (*leave)(Terminal& t);
  bool ends;  // false: the program goes on (the shell runs meanwhile)
};

const WayOut kWaysOut[] = {
    {"NormalEnd", [](Terminal& t) { t.Send("q"); }, true},
    {"Failure", [](Terminal& t) { t.Send("x"); }, true},
    {"Sigterm", [](Terminal& t) { t.Signal(SIGTERM); }, true},
    {"Sigusr1", [](Terminal& t) { t.Signal(SIGUSR1); }, true},
    {"Shell", [](Terminal& t) { t.Send("s"); }, false},
};

void PrintTo(const WayOut& w, std::ostream* os) {
  *os << w.name;
}

class ProbeScrollRegion : public ::testing::TestWithParam<WayOut> {};

TEST_P(ProbeScrollRegion, IsTheWholeScreenAgainOnTheWayOut) {
  const WayOut& way = GetParam();
  auto t = StartProbe(std::string(way.name) == "Failure" ? "fail" : "shell", 25, 80,
                      {{"SHELL", "/bin/sh"}, {"PS1", "shell> "}});
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  EXPECT_EQ(LastScrollRegion(t->Output(), 25), std::make_pair(2, 24)) << "the text rows";
  way.leave(*t);
  if (way.ends) {
    ASSERT_TRUE(t->WaitExit()) << t->ScreenText();
  } else {
    ASSERT_TRUE(t->WaitForText("shell> ")) << t->ScreenText();
  }
  EXPECT_EQ(LastScrollRegion(t->Output(), 25), std::make_pair(1, 25));
  if (!way.ends) {
    t->Send("exit\r");
    ASSERT_TRUE(t->WaitForText("back from shell")) << t->ScreenText();
    EXPECT_EQ(LastScrollRegion(t->Output(), 25), std::make_pair(2, 24)) << "set again after";
    Quit(*t);
    EXPECT_EQ(LastScrollRegion(t->Output(), 25), std::make_pair(1, 25));
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, ProbeScrollRegion, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Geometry: the 80 x 25 virtual screen at the top left of any terminal.

struct GeometryCase {
  const char* name;
  int rows;
  int cols;
  int statusRow;    // the terminal row that shows the status row
  bool row24Shown;  // the document row just above the status row
  bool column80Shown;
};

const GeometryCase kGeometryCases[] = {
    {"Rows24", 24, 80, 24, false, true},        {"Rows25", 25, 80, 25, true, true},
    {"Rows50Cols120", 50, 120, 25, true, true}, {"Rows20", 20, 80, 20, false, true},
    {"Cols60", 25, 60, 25, true, false},
};

void PrintTo(const GeometryCase& g, std::ostream* os) {
  *os << g.rows << "x" << g.cols;
}

class ProbeGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ProbeGeometry, KeepsRowOneAndTheStatusRowInView) {
  const GeometryCase& g = GetParam();
  auto t = StartProbe("glyphs", g.rows, g.cols);
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  EXPECT_EQ(t->RowText(1).substr(0, 7), "ROW ONE");
  EXPECT_EQ(t->RowText(g.statusRow).substr(0, 10), "STATUS ROW") << t->ScreenText();
  EXPECT_EQ(t->HasText("ROW 24"), g.row24Shown) << t->ScreenText();
  // Rows 2 on show the same rows of the virtual screen.
  EXPECT_EQ(t->CellAt(3, 2).ch, U'!');
  EXPECT_EQ(t->CellAt(14, 80 <= g.cols ? 80 : g.cols).ch, g.column80Shown ? U'E' : U' ');
  // Beyond the virtual screen the terminal stays blank.
  for (int row = 26; row <= g.rows; ++row)
    EXPECT_EQ(t->RowText(row), std::string(static_cast<size_t>(g.cols), ' ')) << "row " << row;
  if (g.cols > 80) {
    EXPECT_EQ(t->CellAt(1, 81).ch, U' ');
  }
  Quit(*t);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ProbeGeometry, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeResize, ShrinkingAndGrowingReLaysTheView) {
  auto t = StartProbe("glyphs", 25, 80);
  ASSERT_TRUE(t->WaitForText("ROW 24")) << t->ScreenText();
  t->Resize(22, 80);
  ASSERT_TRUE(t->WaitUntil([&] {
    return t->RowText(22).substr(0, 10) == "STATUS ROW" && !t->HasText("ROW 24");
  })) << t->ScreenText();
  EXPECT_EQ(t->RowText(1).substr(0, 7), "ROW ONE");
  t->Resize(25, 80);
  ASSERT_TRUE(t->WaitUntil([&] {
    return t->RowText(25).substr(0, 10) == "STATUS ROW" && t->RowText(24).substr(0, 6) == "ROW 24";
  })) << t->ScreenText();
  // Still taking keys.
  t->Send(keys::kF1);
  ASSERT_TRUE(t->WaitForText("#1 key 0,59")) << t->ScreenText();
  Quit(*t);
}

// ---------------------------------------------------------------------------------------------
// Idle: while nobody types, the keyboard wait sleeps until a key comes.

// How often the process has gone to sleep: one more for every wake-up it slept again after.
long SleepCount(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

TEST(ProbeIdle, TheKeyboardWaitSleepsUntilAKeyComes) {
  auto t = StartProbe("idle");
  ASSERT_TRUE(t->WaitForText("idle")) << t->ScreenText();
  long before = SleepCount(t->pid());
  ASSERT_GE(before, 0);
  // Nothing is typed for a while; the harness keeps reading the terminal meanwhile. A wait
  // that polls wakes dozens of times a second; one that blocks until input does not wake.
  t->WaitUntilSeen([] { return false; }, 1.0);
  long wakeUps = SleepCount(t->pid()) - before;
  EXPECT_LE(wakeUps, 2) << "the probe woke " << wakeUps << " times without input";
  // A key still ends it.
  Quit(*t);
}

// ---------------------------------------------------------------------------------------------
// Mouse: xterm any-motion tracking with SGR reports, read back through the driver model.

TEST(ProbeMouse, ReportsPositionAndPressesAndTurnsReportingOffAtTheEnd) {
  auto t = StartProbe("mouse");
  ASSERT_TRUE(t->WaitForText("buttons ")) << t->ScreenText();
  EXPECT_FALSE(t->HasText("buttons 0")) << "an xterm has a mouse";
  EXPECT_EQ(t->MouseMode(), 3) << "any-motion tracking";
  t->Send(keys::MouseMove(5, 10));
  ASSERT_TRUE(t->WaitForText(" mouse 5,10 left 0 right 0")) << t->ScreenText();
  // A press moves the pointer to its cell and counts there; its release moves nothing.
  t->Send(keys::MousePress(0, 7, 30) + keys::MouseRelease(0, 7, 30));
  ASSERT_TRUE(t->WaitForText(" mouse 7,30 left 1 right 0")) << t->ScreenText();
  t->Send(keys::MouseMove(25, 80) + keys::MousePress(2, 25, 80) + keys::MouseRelease(2, 25, 80));
  ASSERT_TRUE(t->WaitForText(" mouse 25,80 left 0 right 1")) << t->ScreenText();
  Quit(*t);
  EXPECT_EQ(t->MouseMode(), 0);
  EXPECT_TRUE(t->Modes().Clean()) << t->Modes().Describe();
}

// ---------------------------------------------------------------------------------------------
// Shell escape: cooked mode for the shell, a full repaint after it.

TEST(ProbeShell, ShellRunsInCookedModeAndTheScreenIsRepaintedAfter) {
  auto t = StartProbe("shell", 25, 80, {{"SHELL", "/bin/sh"}, {"PS1", "shell> "}});
  ASSERT_TRUE(t->WaitForText("STATUS ROW")) << t->ScreenText();
  t->Send("s");
  ASSERT_TRUE(t->WaitForText("shell> ")) << t->ScreenText();
  TerminalModes inShell = t->Modes();
  EXPECT_TRUE(inShell.canonical && inShell.echo && inShell.cursorVisible && inShell.mouseMode == 0)
      << inShell.Describe();
  t->Send("echo shell-$((6*7))\r");
  ASSERT_TRUE(t->WaitForText("shell-42")) << t->ScreenText();
  t->Send("exit\r");
  ASSERT_TRUE(t->WaitUntil([&] {
    return t->HasText("back from shell") && !t->HasText("shell-42") &&
           t->RowText(1).substr(0, 7) == "ROW ONE" && t->CellAt(3, 2).ch == U'!';
  })) << t->ScreenText();
  EXPECT_FALSE(t->Modes().canonical);
  t->Send(keys::kUp);
  ASSERT_TRUE(t->WaitForText("#1 key 0,72")) << t->ScreenText();
  Quit(*t);
  EXPECT_TRUE(t->Modes().Clean()) << t->Modes().Describe();
}

}  // namespace
}  // namespace kivo::e2e
