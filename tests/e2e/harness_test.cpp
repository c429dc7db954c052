// The pty harness itself, driven by /bin/sh: what a program writes lands on the screen with
// its colours and modes, keys reach it, resizes signal it, and its ending is reported.
#include "harness.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace kivo::e2e {
namespace {

Terminal Shell(const std::string& script, LaunchOptions options = {}) {
  return Terminal({"/bin/sh", "-c", script}, std::move(options));
}

TEST(HarnessScreen, TextLandsAtTheCursorPositionWithItsColours) {
  // Row 3, column 5: red on blue, bold; then a bright (index 12) and a 256-colour cell.
  Terminal t = Shell(
      "printf '\\033[3;5H\\033[1;31;44mAB\\033[0m\\033[94mC\\033[38;5;200mD\\033[0m"
      "\\033[10;1H\\342\\224\\200x'; sleep 30");
  ASSERT_TRUE(t.WaitForText("\u2500x")) << t.ScreenText();
  EXPECT_EQ(t.RowText(3).substr(0, 8), "    ABCD");
  EXPECT_EQ(t.RowText(3).size(), 80u);
  ScreenCell a = t.CellAt(3, 5);
  EXPECT_EQ(a.ch, U'A');
  EXPECT_EQ(a.fg, 1);
  EXPECT_EQ(a.bg, 4);
  EXPECT_TRUE(a.bold);
  EXPECT_EQ(t.CellAt(3, 7).fg, 12);
  EXPECT_EQ(t.CellAt(3, 7).bg, kDefaultColor);
  EXPECT_EQ(t.CellAt(3, 8).fg, 200);
  EXPECT_EQ(t.CellAt(3, 4).ch, U' ');
  EXPECT_EQ(t.CellAt(10, 1).ch, U'\u2500');
  EXPECT_EQ(t.CursorPos(), std::make_pair(10, 3));
}

TEST(HarnessScreen, TracksCursorVisibilityMouseModeAndAlternateScreen) {
  Terminal t = Shell(
      "printf '\\033[?25l\\033[?1003h\\033[?1049hon'; read x; "
      // Leaving the alternate screen restores the cursor saved on entry,
      // so the cursor is shown after it.
      "printf '\\033[?1049l\\033[?1003l\\033[?25hoff'; read y");
  ASSERT_TRUE(t.WaitForText("on"));
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_EQ(t.MouseMode(), 3);
  EXPECT_TRUE(t.AltScreen());
  t.Send("\r");
  ASSERT_TRUE(t.WaitForText("off"));
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.MouseMode(), 0);
  EXPECT_FALSE(t.AltScreen());
  t.Send("\r");
  ASSERT_TRUE(t.WaitExit());
}

// A program that is still working between two writes of one row has not settled: the wait
// for the first part gives the whole row. The plain sh loop keeps the program running (not
// asleep) between the two parts.
TEST(HarnessScreen, WaitsForTheProgramToSettleBeforeTheScreenIsRead) {
  Terminal t = Shell(
      "printf 'part one'; i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done; "
      "printf ' part two'; read x");
  ASSERT_TRUE(t.WaitForText("part one")) << t.ScreenText();
  EXPECT_EQ(t.RowText(1).substr(0, 17), "part one part two");
  EXPECT_TRUE(t.Settled());
  t.Send("\r");
  ASSERT_TRUE(t.WaitExit());
}

// Input the program has not read yet keeps the screen unsettled, even while the program
// sleeps: the wait gives the screen after the program took the key and answered it. The
// shell reads and answers with its own built-ins, as only the started process is watched.
TEST(HarnessScreen, InputNotYetReadKeepsTheScreenUnsettled) {
  Terminal t = Shell(
      "stty raw -echo; printf 'ready'; sleep 0.3; read -r k; printf ' got %s' \"$k\"; "
      "read -r y");
  ASSERT_TRUE(t.WaitForText("ready"));
  t.Send("x\n");
  ASSERT_TRUE(t.WaitSettled());
  EXPECT_EQ(t.RowText(1).substr(0, 11), "ready got x");
  t.Send("q\n");
  ASSERT_TRUE(t.WaitExit());
}

TEST(HarnessScreen, WaitForRowTakesTheWholeRow) {
  Terminal t = Shell("stty -echo; printf 'ab\\342\\224\\200'; read x; printf 'c'; read y");
  ASSERT_TRUE(t.WaitForRow(1, "ab\u2500"));
  EXPECT_FALSE(t.WaitForRow(1, "ab", 0.2));  // a prefix is not the row
  t.Send("\r");
  ASSERT_TRUE(t.WaitForRow(1, "ab\u2500c")) << t.ScreenText();
  t.Send("\r");
  ASSERT_TRUE(t.WaitExit());
}

TEST(HarnessInput, KeysReachTheProgramAndResizeSignalsIt) {
  Terminal t = Shell(
      "trap 'printf \"size %s\\n\" \"$(stty size)\"' WINCH; stty raw -echo; "
      "printf 'ready\\n'; k=$(dd bs=3 count=1 2>/dev/null | od -An -tx1 | tr -d ' \\n'); "
      "stty sane; printf 'got %s\\n' \"$k\"; while :; do sleep 0.05; done");
  ASSERT_TRUE(t.WaitForText("ready"));
  t.Send(keys::kUp);
  ASSERT_TRUE(t.WaitForText("got 1b5b41")) << t.ScreenText();
  t.Resize(30, 100);
  ASSERT_TRUE(t.WaitForText("size 30 100")) << t.ScreenText();
  EXPECT_EQ(t.rows(), 30);
  EXPECT_EQ(t.RowText(30).size(), 100u);
}

// A scrolling region set on a tall screen lies below the last row once the terminal is made
// short; as on a real terminal, the resize resets the region, and the scroll that follows
// scrolls the whole screen.
TEST(HarnessInput, ResizeBelowTheScrollingRegionResetsIt) {
  LaunchOptions options;
  options.rows = 43;
  Terminal t = Shell(
      "stty -echo; printf '\\033[30;42r\\033[35;1Hset'; read x; "
      "printf 'a\\nb\\nc\\nd\\ne\\nf\\ng\\nh\\ni\\nj\\nk\\nlast'; read y",
      options);
  ASSERT_TRUE(t.WaitForText("set"));
  t.Resize(10, 40);
  t.Send("\r");
  ASSERT_TRUE(t.WaitForText("last")) << t.ScreenText();
  EXPECT_EQ(t.RowText(10).substr(0, 4), "last");
  EXPECT_EQ(t.RowText(9).substr(0, 1), "k");
  t.Send("\r");
  ASSERT_TRUE(t.WaitExit());
}

TEST(HarnessEnding, ReportsExitCodeAndKeepsTheOutputWrittenLast) {
  Terminal t = Shell("printf 'last words'; exit 3");
  auto status = t.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 3);
  EXPECT_TRUE(t.HasText("last words")) << t.ScreenText();
  EXPECT_EQ(t.Output(), "last words");
  EXPECT_TRUE(t.Modes().Clean()) << t.Modes().Describe();
}

TEST(HarnessEnding, ReportsDeathBySignal) {
  Terminal t = Shell("printf 'up\\n'; exec sleep 30");
  ASSERT_TRUE(t.WaitForText("up"));
  ASSERT_TRUE(t.Running());
  t.Signal(SIGTERM);
  auto status = t.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGTERM);
}

TEST(HarnessEnding, SeesATerminalLeftInRawMode) {
  Terminal t = Shell("stty raw -echo; printf '\\033[?25l'");
  ASSERT_TRUE(t.WaitExit());
  TerminalModes m = t.Modes();
  EXPECT_FALSE(m.canonical);
  EXPECT_FALSE(m.echo);
  EXPECT_FALSE(m.cursorVisible);
  EXPECT_FALSE(m.Clean());
}

TEST(HarnessEnding, WaitExitGivesUpOnAProgramThatKeepsRunning) {
  Terminal t = Shell("exec sleep 30");
  EXPECT_FALSE(t.WaitExit(0.3));
  EXPECT_TRUE(t.Running());
}

TEST(HarnessLaunch, PassesEnvironmentAndWorkingDirectory) {
  LaunchOptions options;
  options.env = {{"KIVO_X", "42"}, {"LANG", "C"}};
  options.workingDirectory = "/tmp";
  Terminal t = Shell("printf '%s|%s|%s|%s\\n' \"$TERM\" \"$LANG\" \"$KIVO_X\" \"$(pwd)\"", options);
  ASSERT_TRUE(t.WaitExit());
  EXPECT_TRUE(t.HasText("xterm-256color|C|42|/tmp")) << t.ScreenText();
}

TEST(HarnessStream, StrayControlsFindsControlsATerminalWouldObey) {
  // Sequences, line ends and UTF-8 text (U+2190 has a continuation byte 86h) are clean.
  EXPECT_EQ(StrayControls("\x1b[1;31mA\r\n\b\t\xe2\x86\x90"), "");
  // BEL, SO, DEL, a C1 CSI in UTF-8 form and a lone 8-bit CSI are not.
  EXPECT_EQ(StrayControls("a\x07\x0e\x7f\xc2\x9b"
                          "b\x9b"),
            "7 14 127 155 155");
}

}  // namespace
}  // namespace kivo::e2e
