// The built viewer in a pseudo-terminal: every way out puts the terminal back, a resize storm
// while scrolling leaves a working viewer, and no byte of a document reaches the terminal raw.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "platform/cp437.h"
#include "support/scratch_dir.h"

namespace kivo::e2e {
namespace {

// A self-displaying document made by configqz from this text, with extra configqz options.
std::string MakeDocument(const ScratchDir& dir, const std::string& text,
                         const std::vector<std::string>& extra = {}) {
  std::string source = dir.path() + "/doc.txt";
  std::string out = dir.path() + "/doc";
  std::ofstream(source, std::ios::binary) << text;
  std::vector<std::string> args = {
      KIVO_BINARY_DIR "/configqz",  "make", source, "-o", out, "--viewer",
      KIVO_BINARY_DIR "/kivo-image"};
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
  args.push_back("--allow-stray-markers");  // sanitizer type names repeat a slot marker
#endif
  args.insert(args.end(), extra.begin(), extra.end());
  PipedRun made = RunWithPipes(args, 60);
  EXPECT_TRUE(made.status.exited && made.status.code == 0) << made.err;
  return out;
}

std::string Prose(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i)
    text += "Line " + std::to_string(i) + " of the reliability document, with some words.\n";
  return text;
}

std::unique_ptr<Terminal> Start(const std::string& program, const ScratchDir& dir,
                                std::vector<std::pair<std::string, std::string>> env = {}) {
  LaunchOptions options;
  options.rows = 25;
  options.cols = 80;
  options.env = std::move(env);
  options.workingDirectory = dir.path();
  return std::make_unique<Terminal>(std::vector<std::string>{program}, options);
}

// The first screen is complete when its status line is shown.
void WaitForFirstScreen(Terminal& t) {
  ASSERT_TRUE(t.WaitForText("Col ", 30)) << t.ScreenText();
}

void ExpectRestored(Terminal& t) {
  EXPECT_TRUE(t.Modes().Clean()) << t.Modes().Describe();
}

// ---------------------------------------------------------------------------------------------
// Every way out restores the terminal.

TEST(TerminalRestored, AfterANormalEnd) {
  ScratchDir dir;
  auto t = Start(MakeDocument(dir, Prose(100)), dir);
  WaitForFirstScreen(*t);
  t->Send(keys::kPgDn);
  t->Send(keys::kEsc);
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  ExpectRestored(*t);
}

TEST(TerminalRestored, AfterARunTimeFailure) {
  // A print job that the printer's command fails ends the run with "Device timeout".
  ScratchDir dir;
  auto t = Start(MakeDocument(dir, Prose(100)), dir, {{"KIVO_LPT1", "|false"}});
  WaitForFirstScreen(*t);
  // Each answer once its question is shown, so no question empties the keyboard of it.
  t->Send(keys::Alt('p'));
  ASSERT_TRUE(t->WaitForText("PRINT <F>ile or <S>creen (F, S, or Esc)? ", 30)) << t->ScreenText();
  t->Send("f");
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(status->exited && status->code != 0 && status->code != 1) << status->Describe();
  EXPECT_TRUE(t->HasText("Device timeout")) << t->ScreenText();
  ExpectRestored(*t);
}

class TerminalSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminalSignal, EndsTheRunAndRestoresTheTerminal) {
  ScratchDir dir;
  auto t = Start(MakeDocument(dir, Prose(100)), dir);
  WaitForFirstScreen(*t);
  t->Signal(GetParam());
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status) << "still running after signal " << GetParam();
  ExpectRestored(*t);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "Term" : "Hangup");
                         });

// ---------------------------------------------------------------------------------------------
// A resize storm while scrolling.

TEST(TerminalResize, StormWhileScrollingLeavesAWorkingViewer) {
  ScratchDir dir;
  auto t = Start(MakeDocument(dir, Prose(2000)), dir);
  WaitForFirstScreen(*t);
  const int sizes[][2] = {{25, 80}, {10, 40}, {50, 132}, {5, 20}, {43, 80}, {24, 100}, {1, 1}};
  for (int round = 0; round < 60; ++round) {
    const int* size = sizes[round % std::size(sizes)];
    t->Resize(size[0], size[1]);
    t->Send(round % 3 == 0 ? keys::kPgDn : keys::kDown);
    t->Pump();
  }
  t->Resize(25, 80);
  // Still alive and answering: a jump to a known line shows it at the top.
  t->Send("g");
  ASSERT_TRUE(t->WaitForText("Goto which line? ", 30)) << t->ScreenText();
  t->Send("1500\r");
  EXPECT_TRUE(t->WaitUntil([&] { return t->RowText(2).find("Line 1500 ") == 0; }, 30))
      << t->ScreenText();
  t->Send(keys::kEsc);
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status) << t->ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  ExpectRestored(*t);
}

// ---------------------------------------------------------------------------------------------
// Hostile bytes in the document.

TEST(TerminalBytes, EveryByteOfADocumentIsShownAndNoneReachesTheTerminalRaw) {
  ScratchDir dir;
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\n' && b != '\r') all += static_cast<char>(b);
  const std::string retitle = "\x1b]0;PWNED\x07";
  const std::string hostile = retitle +
                              "\x1b[?1049h\x1b"
                              "c\x1b[2J\x1b[31mred\x1bP+q\x1b\\";
  // NUL and runs of control bytes are not text: configqz takes them only with --binary.
  std::string exe = MakeDocument(dir, "first\n" + all + "\n" + hostile + "\nlast\n", {"--binary"});
  auto t = Start(exe, dir);
  WaitForFirstScreen(*t);
  ASSERT_TRUE(t->WaitForText("last", 30)) << t->ScreenText();

  // Shown as glyphs: the ESC of the title sequence is the left arrow, BEL the bullet.
  std::string arrow, bullet;
  AppendUtf8(arrow, Cp437ToUnicode(0x1b));
  AppendUtf8(bullet, Cp437ToUnicode(0x07));
  EXPECT_TRUE(t->HasText(arrow + "]0;PWNED" + bullet)) << t->ScreenText();
  EXPECT_EQ(t->RowText(2).substr(0, 5), "first");
  EXPECT_FALSE(t->AltScreen());

  t->Send(keys::kEsc);
  auto status = t->WaitExit(30);
  ASSERT_TRUE(status) << t->ScreenText();
  const std::string& out = t->Output();
  // The document's own sequences never appear (the terminal writer may set modes of its
  // own, so only sequences unique to the document, and no OSC or DCS at all, are looked for).
  const std::string unique[] = {retitle, "\x1b[2J\x1b[31mred", "\x1b\\", "\x1b]",
                                "\x1bP", "PWNED\x07"};
  for (const std::string& raw : unique)
    EXPECT_EQ(out.find(raw), std::string::npos)
        << "raw sequence reached the terminal: " << raw.substr(1);
  // No C1 control byte either: in UTF-8 every byte from 0x80 belongs to a sequence.
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x80 && c <= 0x9f) {
      ASSERT_GT(i, 0u) << "C1 byte at the start of the output";
      unsigned char before = static_cast<unsigned char>(out[i - 1]);
      EXPECT_GE(before, 0x80) << "C1 byte " << int(c) << " outside a UTF-8 sequence at " << i;
    }
  }
  ExpectRestored(*t);
}

}  // namespace
}  // namespace kivo::e2e
