// The one-line input field (EditField) and the timed key wait (WaitKey). The field text is
// always width characters long and exactly one field cell shows the caret colours.
#include "text/input_field.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "text/strings.h"

namespace kivo {

namespace {

// The cell where the caret was last drawn and the colours it had before; empty when column 0.
struct CaretMemory {
  int16_t row = 0;
  int16_t column = 0;
  int16_t fg = 0;
  int16_t bg = 0;
};

// One open field: alive for one EditField call.
struct InputField {
  Machine& m;
  bool mouse;
  int16_t fieldColumn;
  int16_t fieldRow;
  int16_t width;
  int16_t fg;
  int16_t bg;
  std::string text;
  int16_t caretColumn = 0;
  int16_t caretRow = 0;
  int16_t insert = 0;
  CaretMemory caret;
  int16_t savedRow = 0;
  int16_t savedColumn = 0;
};

// The KeyCode of a keyboard read: minus the scan code for NUL + scan, else the character.
int16_t CodeOf(const std::string& key) {
  if (key.size() >= 2) return static_cast<int16_t>(-static_cast<unsigned char>(key[1]));
  if (key.size() == 1) return static_cast<unsigned char>(key[0]);
  return 0;
}

// Draws the caret on (row, column): the cell's character in the field's colours exchanged.
// A negative column is the opening draw at (-row, -column) with nothing to put back; column 0
// draws nothing. The cell the caret leaves gets back the colours it had before.
void DrawCaret(InputField& f, int16_t column, int16_t row) {
  Machine& m = f.m;
  if (column == 0) return;
  if (column < 0) {
    f.caret = CaretMemory{};
    column = static_cast<int16_t>(-column);
    row = static_cast<int16_t>(-row);
  } else if (f.caret.column != 0 && (f.caret.row != row || f.caret.column != column)) {
    char ch = static_cast<char>(ReadCell(m, f.caret.row, f.caret.column, 0));
    SetColors(m, f.caret.fg, f.caret.bg);
    MoveCursor(m, f.caret.row, f.caret.column);
    PrintText(m, std::string_view(&ch, 1), false);
  }

  int attribute = ReadCell(m, row, column, 1);
  int16_t cellFg = static_cast<int16_t>(attribute % 16);
  f.caret = CaretMemory{row, column, cellFg, static_cast<int16_t>((attribute - cellFg) / 16)};

  char ch = static_cast<char>(ReadCell(m, row, column, 0));
  SetColors(m, f.bg, f.fg > 7 ? static_cast<int16_t>(f.fg - 8) : f.fg);
  MoveCursor(m, row, column);
  PrintText(m, std::string_view(&ch, 1), false);

  if (f.mouse) m.mouse.SetPosition(row, column);
  SetColors(m, f.fg, f.bg);
}

// Prints the whole field text in the current colours, which DrawCaret leaves as the field's.
void Reprint(InputField& f) {
  MoveCursor(f.m, f.fieldRow, f.fieldColumn);
  PrintText(f.m, f.text, false);
}

std::string WithoutTrailingBlanks(std::string s) {
  size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

}  // namespace

std::string EditField(Machine& m, int16_t mousePresent, int16_t fieldColumn, int16_t fieldRow,
                      std::string_view initialText, int16_t width, int16_t fg, int16_t bg) {
  if (width < 1) return std::string(initialText);  // no cell to edit in

  InputField f{m, mousePresent != 0, fieldColumn, fieldRow, width, fg, bg, {}, 0, 0, 0, {}, 0, 0};
  if (f.mouse) {
    m.mouse.GetPosition(f.savedRow, f.savedColumn);
    m.mouse.Hide();
  }

  // An initial text that fills the field leaves the caret on its last cell, not past it.
  int16_t lastColumn = static_cast<int16_t>(fieldColumn + width - 1);
  int32_t start = fieldColumn + static_cast<int32_t>(initialText.size());
  f.caretColumn = static_cast<int16_t>(std::min<int32_t>(start, lastColumn));
  f.caretRow = fieldRow;
  f.text = std::string(initialText) + std::string(static_cast<size_t>(width), ' ');
  f.text.resize(static_cast<size_t>(width));

  SetColors(m, fg, bg);
  MoveCursor(m, fieldRow, fieldColumn);
  PrintText(m, f.text, false);

  if (f.mouse) {
    // Pixel limits at the centres of the field's cells hold the pointer on the field.
    m.mouse.SetLimits(
        static_cast<int16_t>(8 * fieldColumn - 4), static_cast<int16_t>(8 * fieldRow - 4),
        static_cast<int16_t>(8 * lastColumn - 4), static_cast<int16_t>(8 * fieldRow - 4));
    m.mouse.SetPosition(fieldRow, fieldColumn);
    int16_t left = 0, right = 0;
    m.mouse.GetPresses(left, right);  // presses made before the field opened do not count
    m.mouse.GetWheel();               // the wheel does nothing in a field
  }

  DrawCaret(f, static_cast<int16_t>(-f.caretColumn), static_cast<int16_t>(-f.caretRow));

  std::string result;
  for (;;) {
    std::string key = m.keyboard.ReadKey();
    int16_t code = CodeOf(key);

    if (key.empty() && f.mouse) {
      int16_t row = 0, column = 0;
      m.mouse.GetPosition(row, column);
      // The driver's limits keep the pointer on the field's row and cells; the clamp only
      // guards the caret against a driver that lets it stray.
      column = std::clamp(column, fieldColumn, lastColumn);
      if (column != f.caretColumn) {
        f.caretRow = fieldRow;
        f.caretColumn = column;
        DrawCaret(f, f.caretColumn, f.caretRow);
      }
      int16_t left = 0, right = 0;
      m.mouse.GetPresses(left, right);
      if (left + right != 0) code = kKeyEnter;
      m.mouse.GetWheel();  // turned in the field: dropped, never scrolls the view later
    }

    int16_t position = static_cast<int16_t>(f.caretColumn - fieldColumn + 1);
    if (code == kKeyEnter) {
      result = WithoutTrailingBlanks(f.text);
      break;
    }
    if (code == kKeyEsc) {
      result = std::string(initialText);
      break;
    }
    if (code == kKeyBackspace) {
      if (position > 1) {
        DeleteCharAt(f.text, static_cast<int16_t>(position - 1));
        --f.caretColumn;
        Reprint(f);
        DrawCaret(f, f.caretColumn, f.caretRow);
      }
    } else if (code >= 32 && code <= 126) {
      if (f.insert != 0) InsertSpaceAt(f.text, position);
      f.text[static_cast<size_t>(position - 1)] = static_cast<char>(code);
      Reprint(f);
      if (position < width) ++f.caretColumn;
      DrawCaret(f, f.caretColumn, f.caretRow);
    } else if (code == kKeyLeft) {
      if (position > 1) {
        --f.caretColumn;
        DrawCaret(f, f.caretColumn, f.caretRow);
      }
    } else if (code == kKeyRight) {
      if (position < width) {
        ++f.caretColumn;
        DrawCaret(f, f.caretColumn, f.caretRow);
      }
    } else if (code == kKeyIns) {
      // Once on, insert mode stays on for the rest of the call.
      if (f.insert > INT16_MIN) --f.insert;
    } else if (code == kKeyDel) {
      DeleteCharAt(f.text, position);
      Reprint(f);
      DrawCaret(f, f.caretColumn, f.caretRow);
    }
  }

  FillAttributes(m, f.caretRow, f.caretColumn, f.caretRow, f.caretColumn, AttributeOf(fg, bg), 0,
                 0);
  if (f.mouse) {
    m.mouse.SetLimits(1, 1, 640, 200);
    m.mouse.SetPosition(f.savedRow, f.savedColumn);
    m.mouse.Show();
  }
  return result;
}

std::string WaitKey(Machine& m, int16_t mousePresent, int16_t tenths) {
  while (!m.keyboard.ReadKey().empty()) {
  }
  // The clock is monotonic and read as a difference, so the elapsed time never goes negative
  // and a wait that spans midnight ends on time.
  const uint32_t start = m.clock.Milliseconds();
  const uint32_t limit = tenths == 0  ? 6000000u
                         : tenths < 0 ? 0u
                                      : static_cast<uint32_t>(tenths) * 100u;
  m.keyboard.SetWaitLimit(start + limit);
  std::string key = m.keyboard.ReadKey();
  while (key.empty()) {
    if (m.clock.Milliseconds() - start >= limit) break;
    key = m.keyboard.ReadKey();
    if (key.empty() && mousePresent != 0) {
      int16_t left = 0, right = 0;
      m.mouse.GetPresses(left, right);
      if (left + right != 0) key = "X";
      m.mouse.GetWheel();  // the wheel is not a key: turns during a wait are dropped
    }
  }
  m.keyboard.LiftWaitLimit();
  return key;
}

}  // namespace kivo
