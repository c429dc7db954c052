// The input field and the key wait on the scripted machine: edits, the caret's colours, the
// mouse steps, and the timed wait on the scripted clock.
#include "text/input_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/scripted/scripted_machine.h"

namespace kivo {
namespace {

constexpr int16_t kRow = 25;
constexpr int16_t kColumn = 35;
constexpr int16_t kWidth = 20;
constexpr int16_t kFg = 15;
constexpr int16_t kBg = 1;
constexpr uint8_t kFieldAttr = 0x1F;  // white on blue
constexpr uint8_t kCaretAttr = 0x71;  // blue on light grey
constexpr uint8_t kScreenAttr = 0x07;

const std::string kEnter = KeyTextOf(kKeyEnter);
const std::string kEsc = KeyTextOf(kKeyEsc);
const std::string kBackspace = KeyTextOf(kKeyBackspace);
const std::string kLeft = KeyTextOf(kKeyLeft);
const std::string kRight = KeyTextOf(kKeyRight);
const std::string kIns = KeyTextOf(kKeyIns);
const std::string kDel = KeyTextOf(kKeyDel);
const std::string kF1 = KeyTextOf(kKeyF1);
const std::string kHome = KeyTextOf(kKeyHome);

std::vector<std::string> Keys(std::string_view typed) {
  std::vector<std::string> keys;
  for (char c : typed) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> Repeat(const std::string& key, int times) {
  return std::vector<std::string>(static_cast<size_t>(times), key);
}

std::string Padded(std::string s) {
  s.resize(kWidth, ' ');
  return s;
}

// One field on a scripted machine. Run() returns the result, or nullopt when the script ran
// out with the field still open, so that the screen can be seen mid-edit.
class Field {
 public:
  explicit Field(int16_t mouseButtons) : sm(mouseButtons) {
    mousePresent = sm.mouse.Reset();
    sm.keyboard.idleLimit = 50;
  }

  std::optional<std::string> Run(std::string_view initialText) {
    try {
      return EditField(sm.machine, mousePresent, kColumn, kRow, initialText, kWidth, kFg, kBg);
    } catch (const ScriptExhausted&) {
      return std::nullopt;
    }
  }

  std::string FieldText() const {
    std::string s;
    for (int c = kColumn; c < kColumn + kWidth; ++c)
      s += static_cast<char>(sm.machine.video.At(kRow, c).ch);
    return s;
  }

  // The columns of the status row drawn in caret colours.
  std::vector<int> CaretCells() const {
    std::vector<int> cells;
    for (int c = 1; c <= kColumns; ++c)
      if (sm.machine.video.At(kRow, c).attr == kCaretAttr) cells.push_back(c);
    return cells;
  }

  ScriptedMachine sm;
  int16_t mousePresent = 0;
};

struct EditCase {
  const char* name;
  std::string initialText;
  std::vector<std::string> keys;
  std::optional<std::string> result;  // nullopt: the field is still open
  std::string shown;                  // the 20 cells of the field
  int caretPosition;                  // while open: the one cell in caret colours
};

const EditCase kEditCases[] = {
    {"EnterOnEmptyField", "", {kEnter}, "", Padded(""), 0},
    {"EscOnEmptyField", "", {kEsc}, "", Padded(""), 0},
    {"OpensWithCaretOnFirstCell", "", {}, std::nullopt, Padded(""), 1},
    {"CaretStartsAfterInitialText", "ab", {}, std::nullopt, Padded("ab"), 3},
    {"LeftTwiceThenDel", "", Keys("abc") + std::vector{kLeft, kLeft, kDel, kEnter}, "ac",
     Padded("ac"), 0},
    {"DelKeepsCaretCell", "", Keys("abc") + std::vector{kLeft, kLeft, kDel}, std::nullopt,
     Padded("ac"), 2},
    {"BackspaceDeletesLeftOfCaret", "", Keys("abc") + std::vector{kLeft, kBackspace, kEnter}, "ac",
     Padded("ac"), 0},
    {"BackspaceAtFirstCellDoesNothing", "", Keys("a") + std::vector{kLeft, kBackspace},
     std::nullopt, Padded("a"), 1},
    {"LeftStopsOnFirstCell", "", Keys("ab") + Repeat(kLeft, 5), std::nullopt, Padded("ab"), 1},
    {"RightStopsOnLastCell", "", Repeat(kRight, 25), std::nullopt, Padded(""), 20},
    {"OverwriteAtLastCell", "", Keys("abcdefghijklmnopqrstuvwxy") + std::vector{kEnter},
     "abcdefghijklmnopqrsy", "abcdefghijklmnopqrsy", 0},
    {"TypingStaysOnLastCell", "", Keys("abcdefghijklmnopqrstuvwxy"), std::nullopt,
     "abcdefghijklmnopqrsy", 20},
    {"InsThenXThenInsThenY", "",
     Keys("abc") + Repeat(kLeft, 3) + std::vector{kIns} + Keys("x") + std::vector{kIns} +
         Keys("y") + std::vector{kEnter},
     "xyabc", Padded("xyabc"), 0},
    {"InsertLosesLastCharacter", "",
     Keys("abcdefghijklmnopqrst") + Repeat(kLeft, 19) + std::vector{kIns} + Keys("z") +
         std::vector{kEnter},
     "zabcdefghijklmnopqrs", "zabcdefghijklmnopqrs", 0},
    {"LeadingBlanksStayTrailingGo", "", Keys("  ab   ") + std::vector{kEnter}, "  ab",
     Padded("  ab"), 0},
    {"BlankFieldGivesEmpty", "", Keys("   ") + std::vector{kEnter}, "", Padded(""), 0},
    {"EscAfterEditingGivesInitialText", "ab", Keys("cd") + std::vector{kLeft, kDel, kEsc}, "ab",
     Padded("abc"), 0},
    {"EnterAfterEditingGivesEdit", "ab", Keys("cd") + std::vector{kEnter}, "abcd", Padded("abcd"),
     0},
    {"OnlyPrintableCharactersEnter", "",
     std::vector<std::string>{"\t", "\x01", "\x7f", "\xe9", "\x80", kF1, kHome} + Keys("~a") +
         std::vector{kEnter},
     "~a", Padded("~a"), 0},
};

// Every case runs without a mouse and with one: keyboard editing must not differ, and the
// pointer that follows the caret must not pull it back.
class EditFieldTest : public ::testing::TestWithParam<std::tuple<EditCase, int>> {};

TEST_P(EditFieldTest, EditsShowsAndReturns) {
  const auto& [c, buttons] = GetParam();
  Field f(static_cast<int16_t>(buttons));
  for (const std::string& key : c.keys) f.sm.keyboard.Key(key);
  std::optional<std::string> result = f.Run(c.initialText);

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(f.FieldText(), c.shown);
  const VideoMemory& v = f.sm.machine.video;
  // The cells beside the field are never touched.
  EXPECT_EQ(v.At(kRow, kColumn - 1), (Cell{' ', kScreenAttr}));
  EXPECT_EQ(v.At(kRow, kColumn + kWidth), (Cell{' ', kScreenAttr}));
  if (c.result) {
    for (int col = kColumn; col < kColumn + kWidth; ++col)
      EXPECT_EQ(v.At(kRow, col).attr, kFieldAttr) << "column " << col;
    EXPECT_EQ(v.fg, kFg);
    EXPECT_EQ(v.bg, kBg);
  } else {
    EXPECT_EQ(f.CaretCells(), std::vector<int>{kColumn + c.caretPosition - 1});
    for (int col = kColumn; col < kColumn + kWidth; ++col)
      if (col != kColumn + c.caretPosition - 1) {
        EXPECT_EQ(v.At(kRow, col).attr, kFieldAttr);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EditFieldTest,
                         ::testing::Combine(::testing::ValuesIn(kEditCases),
                                            ::testing::Values(0, 2)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Mouse" : "_NoMouse");
                         });

TEST(EditFieldCaret, MonochromePairShowsLightGreyOnBlack) {
  ScriptedMachine sm;
  sm.keyboard.idleLimit = 5;
  sm.keyboard.Type("ab").Key(kLeft);
  EXPECT_THROW(EditField(sm.machine, 0, 10, 3, "", 5, 0, 7), ScriptExhausted);
  EXPECT_EQ(sm.machine.video.At(3, 11).attr, 0x07);  // the caret: 7 on 0
  EXPECT_EQ(sm.machine.video.At(3, 11).ch, 'b');
  EXPECT_EQ(sm.machine.video.At(3, 10).attr, 0x70);  // the cell it left: 0 on 7 again
  EXPECT_EQ(sm.machine.video.At(3, 12).attr, 0x70);
}

// The pointer starts on this cell; the field must put it back there.
constexpr int kPointerRow = 10;
constexpr int kPointerColumn = 40;

class EditFieldMouse : public ::testing::Test {
 protected:
  EditFieldMouse() : f(2) { f.sm.mouse.MoveToCell(kPointerRow, kPointerColumn); }
  Field f;
};

TEST_F(EditFieldMouse, CaretFollowsPointerCellByCell) {
  f.sm.keyboard.Type("hello");
  for (int col = 54; col >= kColumn; --col) f.sm.keyboard.MouseMove(kRow, col).Pause(0.02);
  for (int col = kColumn; col <= 54; col += 3) f.sm.keyboard.MouseMove(kRow, col).Pause(0.02);
  f.sm.keyboard.MouseMove(kRow, 47);
  ASSERT_FALSE(f.Run("").has_value());
  EXPECT_EQ(f.CaretCells(), std::vector<int>{47});
  EXPECT_EQ(f.FieldText(), Padded("hello"));
  // The cells the caret passed show their characters in the field colours again.
  for (int col = kColumn; col < kColumn + kWidth; ++col)
    if (col != 47) {
      EXPECT_EQ(f.sm.machine.video.At(kRow, col).attr, kFieldAttr) << col;
    }
}

TEST_F(EditFieldMouse, PointerCannotTakeCaretOffTheField) {
  struct Move {
    int row, column, caretColumn;
  };
  const Move moves[] = {{kRow, 70, 54}, {kRow, 1, 35}, {kRow - 3, 40, 40}, {1, 80, 54}};
  for (const Move& move : moves) {
    Field field(2);
    field.sm.keyboard.MouseMove(move.row, move.column);
    ASSERT_FALSE(field.Run("").has_value());
    EXPECT_EQ(field.CaretCells(), std::vector<int>{move.caretColumn})
        << move.row << "," << move.column;
  }
}

TEST_F(EditFieldMouse, ClickEndsLikeEnterWithWholeText) {
  for (int button : {0, 1}) {
    Field field(2);
    field.sm.keyboard.Type("hello").Key(kLeft).Key(kLeft).Key(kLeft).Pause(0.05).MouseClick(button);
    EXPECT_EQ(field.Run(""), "hello") << "button " << button;
  }
}

TEST_F(EditFieldMouse, PressBeforeOpeningDoesNotCount) {
  f.sm.mouse.Press(0);
  f.sm.mouse.Press(1);
  f.sm.keyboard.Pause(0.1).Type("ok").Key(kEnter);
  EXPECT_EQ(f.Run(""), "ok");
}

TEST_F(EditFieldMouse, ClosingPutsPointerBackVisibleWithFullLimits) {
  f.sm.mouse.Show();  // the viewer's pointer is shown while the command loop runs
  // The pointer moves the caret to cell 16, where x is typed.
  f.sm.keyboard.MouseMove(kRow, 50).Pause(0.05).Type("x").Key(kEnter);
  EXPECT_EQ(f.Run(""), std::string(15, ' ') + "x");
  int16_t row = 0, column = 0;
  f.sm.mouse.GetPosition(row, column);
  EXPECT_EQ(row, kPointerRow);
  EXPECT_EQ(column, kPointerColumn);
  EXPECT_TRUE(f.sm.mouse.Visible());
  // Limits of 640 by 200 pixels: the pointer reaches row 26 and column 81 and no further.
  f.sm.mouse.MoveToCell(50, 90);
  f.sm.mouse.GetPosition(row, column);
  EXPECT_EQ(row, 26);
  EXPECT_EQ(column, 81);
}

TEST_F(EditFieldMouse, PointerIsHiddenWhileEditing) {
  f.sm.mouse.Show();
  ASSERT_FALSE(f.Run("").has_value());
  EXPECT_FALSE(f.sm.mouse.Visible());
}

// WaitKey on the scripted clock: each idle poll advances it by one tick.
struct WaitCase {
  const char* name;
  int16_t mouseButtons;
  int16_t tenths;
  void (*script)(ScriptedMachine&);
  std::string key;
  double seconds;  // how long the wait lasted
};

const WaitCase kWaitCases[] = {
    {"TwentyTenthsTimeOut", 0, 20, [](ScriptedMachine&) {}, "", 2.0},
    {"FiftyTenthsTimeOut", 0, 50, [](ScriptedMachine&) {}, "", 5.0},
    {"ZeroMeansSixThousandSeconds", 0, 0, [](ScriptedMachine&) {}, "", 6000.0},
    {"KeyEndsWait", 0, 20, [](ScriptedMachine& sm) { sm.keyboard.Pause(0.5).Key("q"); }, "q", 0.5},
    {"ExtendedKeyIsTwoCharacters", 0, 0,
     [](ScriptedMachine& sm) { sm.keyboard.Pause(1).Press(kKeyF1); }, KeyTextOf(kKeyF1), 1.0},
    {"KeyTypedBeforeIsDropped", 0, 20, [](ScriptedMachine& sm) { sm.keyboard.Type("ab"); }, "",
     2.0},
    {"ClickIsX", 2, 50, [](ScriptedMachine& sm) { sm.keyboard.Pause(1).MouseClick(1); }, "X", 1.0},
    {"ClickWithoutMouseIgnored", 0, 20,
     [](ScriptedMachine& sm) { sm.keyboard.Pause(1).MouseClick(0); }, "", 2.0},
    {"PressBeforeCallCountsAtOnce", 2, 20, [](ScriptedMachine& sm) { sm.mouse.Press(0); }, "X",
     0.0},
};

class WaitKeyTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitKeyTest, ReturnsKeyClickOrNothingOnTime) {
  const WaitCase& c = GetParam();
  ScriptedMachine sm(c.mouseButtons);
  int16_t present = sm.mouse.Reset();
  c.script(sm);
  double start = sm.clock.now;
  EXPECT_EQ(WaitKey(sm.machine, present, c.tenths), c.key);
  EXPECT_NEAR(sm.clock.now - start, c.seconds, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitKeyTest, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The millisecond count wraps at 2^32 (after 4,294,967.296 s): a wait across it still ends on
// time, and so does one whose start is just before it.
TEST(WaitKey, EndsOnTimeAcrossTheMillisecondWrap) {
  for (double start : {4294966.5, 4294967.29}) {
    ScriptedMachine sm(0);
    sm.clock.now = start;
    EXPECT_EQ(WaitKey(sm.machine, 0, 20), "");
    EXPECT_NEAR(sm.clock.now - start, 2.0, 0.05) << start;
  }
}

}  // namespace
}  // namespace kivo
