// Random keys and clicks through the command loop on the scripted machine, in batches each
// ended by Esc; after every batch the view state must still describe a valid view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "support/viewer_fixture.h"
#include "viewer/command_loop.h"

namespace kivo {
namespace {

constexpr int kKeysPerSeed = 5000;
constexpr int kBatch = 10;
const std::string kEsc = "\x1b";

// Lines of every kind the view must cope with: empty, short, exactly 80, longer than the
// screen, and words that the random searches can find.
std::vector<std::string> Document(std::mt19937& rng, int count) {
  static const char* const kWords[] = {"alpha", "Beta", "gamma", "DELTA", "kivo", "x"};
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    int kind = static_cast<int>(rng() % 6);
    size_t length = kind == 0 ? 0 : kind == 1 ? 80 : kind == 2 ? 81 + rng() % 220 : rng() % 79;
    std::string line;
    while (line.size() < length) {
      line += kWords[rng() % std::size(kWords)];
      line += ' ';
    }
    line.resize(length);
    lines.push_back(line);
  }
  return lines;
}

// Extended keys: movement, F1, F3, Alt-E, Alt-R, Alt-M, Alt-B, Alt-U, Alt-C, Alt-D, Alt-P,
// Alt-J, Alt-G, Ins, Del, Ctrl-PgUp/PgDn, and a few without a command.
constexpr int16_t kExtended[] = {
    kKeyUp,    kKeyDown,     kKeyPgUp,     kKeyPgDn,      kKeyHome,     kKeyEnd,      kKeyLeft,
    kKeyRight, kKeyShiftTab, kKeyCtrlLeft, kKeyCtrlRight, kKeyCtrlPgDn, kKeyCtrlPgUp, kKeyF1,
    kKeyF3,    kKeyAltE,     kKeyAltR,     kKeyAltM,      kKeyAltB,     kKeyAltU,     kKeyAltC,
    kKeyAltD,  kKeyAltP,     kKeyAltJ,     kKeyAltG,      kKeyIns,      kKeyDel,      kKeyF2,
    kKeyF4,    kKeyAltA,     kKeyAltZ,     kKeyAltX,      kKeyAlt1,     kKeyAlt2,     kKeyF1,
    kKeyUp,    kKeyDown,     kKeyPgDn,     kKeyPgUp};

// Characters: the command letters and prompt answers, digits for line numbers, Enter,
// Backspace, Tab, Ctrl-F and Ctrl-P, and letters for search texts and file names.
constexpr char kCharacters[] =
    "/\\fFgG#+-\r\r\r\b\t\x06\x10"
    "0123456789"
    "abcdefghijklmnopqrstuvwxyzAFMSO.";

// A random left click: on the top bar's buttons (never its Esc button) or on the text area
// and status row, where input fields also take clicks.
void RandomClick(std::mt19937& rng, ScriptedKeyboard& keyboard, int rows) {
  int row = rng() % 3 == 0 ? 1 : 1 + static_cast<int>(rng() % static_cast<unsigned>(rows));
  int column = 1 + static_cast<int>(rng() % 80);
  if (row == 1 && TopBarCommand(column) == kKeyEsc) column = 4;  // the Help button instead
  keyboard.MouseMove(row, column).MouseClick(0).Pause(0.1);
}

class RandomInputTest : public ViewerTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  RandomInputTest() : ViewerTest(2) {}

  void Extended(int16_t code) {
    sm.keyboard.Press(code);
    keys += " x" + std::to_string(-code);
  }
  void Character(char c) {
    sm.keyboard.Key(std::string(1, c));
    keys += " c" + std::to_string(static_cast<uint8_t>(c));
  }

  void QueueBatch(std::mt19937& rng) {
    keys.clear();
    for (int k = 0; k < kBatch; ++k) {
      switch (rng() % 8) {
        case 0:
        case 1:
        case 2:
          Extended(kExtended[rng() % std::size(kExtended)]);
          break;
        case 3:
        case 4:
        case 5:
          Character(kCharacters[rng() % (std::size(kCharacters) - 1)]);
          break;
        case 6:
          RandomClick(rng, sm.keyboard, sm.machine.video.rows);
          keys += " click";
          break;
        default:
          sm.keyboard.MouseMove(1 + static_cast<int>(rng() % 50), 1 + static_cast<int>(rng() % 90));
          sm.keyboard.Pause(0.1);
          keys += " move";
          break;
      }
    }
    // A prompt or a question still open takes an Esc of its own; the first Esc that reaches
    // the command loop ends it, and the rest are drained afterwards. A timed message (up to
    // 5 seconds) empties the type-ahead before it waits, so each Esc comes after a pause
    // longer than that: the emptying stops at the pause and the wait runs out within it.
    for (int k = 0; k < 5; ++k) sm.keyboard.Pause(6).Key(kEsc);
  }

  std::string keys;  // the batch in words, for the failure message

  void Drain() {
    while (!sm.keyboard.Empty()) sm.keyboard.ReadKey();
  }

  // Every invariant of the view state that any sequence of commands must keep.
  void ExpectValidView(int batch) {
    const ViewState& v = p.view;
    SCOPED_TRACE("seed " + std::to_string(GetParam()) + ", batch " + std::to_string(batch));
    EXPECT_GE(v.topLine, 1);
    EXPECT_LE(v.topLine, v.lineCount);
    EXPECT_GE(v.leftColumn, 1);
    EXPECT_LE(v.leftColumn, std::max<int32_t>(1, v.longestLine - 79));
    bool unmarked = v.markFirst == 0 && v.markLast == 0;
    bool marked = v.markFirst >= 1 && v.markFirst <= v.markLast && v.markLast <= v.lineCount;
    EXPECT_TRUE(unmarked || marked) << v.markFirst << ".." << v.markLast;
    EXPECT_TRUE(v.pageLines == 20 || v.pageLines == 38 || v.pageLines == 45) << v.pageLines;
    EXPECT_EQ(sm.machine.video.rows, v.pageLines + 5);
  }
};

TEST_P(RandomInputTest, EveryBatchLeavesAValidView) {
  std::mt19937 rng(GetParam());
  Load(Document(rng, 200 + static_cast<int>(rng() % 300)));
  sm.keyboard.tick = 0.1;
  sm.keyboard.idleLimit = 200000;
  const std::string executable = sm.dos.FileBytes(kTestProgramPath);
  std::set<int16_t> tops;
  int markedBatches = 0;
  for (int batch = 1; batch <= kKeysPerSeed / kBatch; ++batch) {
    QueueBatch(rng);
    int16_t result = -2;
    try {
      result = RunLoop();
    } catch (const ScriptedFailure& f) {
      FAIL() << "seed " << GetParam() << ", batch " << batch << ": " << f.Line() << " after"
             << keys;
    } catch (const ScriptExhausted&) {
      FAIL() << "seed " << GetParam() << ", batch " << batch << ": the loop did not end after"
             << keys << "\n"
             << ScreenText(sm.machine.video);
    }
    EXPECT_EQ(result, 0);
    Drain();
    ExpectValidView(batch);
    tops.insert(p.view.topLine);
    if (p.view.markFirst != 0) ++markedBatches;
    if (HasFailure()) return;
  }
  // The keys reached the commands: the view went to many places, lines were marked, the
  // shell ran, the height changed and something was printed.
  EXPECT_GT(tops.size(), 20u);
  EXPECT_GT(markedBatches, 0);
  EXPECT_GT(sm.shell.runs, 0);
  EXPECT_FALSE(sm.display.rowChanges.empty());
  EXPECT_FALSE(sm.dos.PrinterBytes("LPT1").empty());
  // Copies went to files of their own; the executable holding the document is untouched.
  EXPECT_EQ(sm.dos.FileBytes(kTestProgramPath), executable);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInputTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace kivo
