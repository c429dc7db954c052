// Console and video services. The cursor may stand one place past column 80 after text that
// filled a row; the next character (not the end of the text) moves it to the next row, so
// text that stops exactly at column 80 never scrolls.
#include "platform/console.h"

#include <algorithm>

namespace kivo {

// Draws text into the machine's grid of character and attribute cells, which a display later
// shows. Printing takes its place and colours from the cursor and colour pair kept in VideoMemory,
// and also hands the text to the display's console output; FillAttributes and WriteCells take
// explicit coordinates and leave the cursor alone. Rows and columns count from 1, while the cells
// array counts from 0. Code that changes cells also raises the writes counter, which DosDisplay
// compares with the count it last showed, so a change made without it could stay off the screen.
int16_t AttributeOf(int16_t fg, int16_t bg) {
  // Bit 7 is the blink bit: a blinking foreground and a background of 8 to 15 both set it.
  return static_cast<int16_t>(((bg & 15) * 16 + (fg & 15)) | ((fg & 16) ? 128 : 0));
}

namespace {

uint8_t CurrentAttribute(const VideoMemory& v) {
  return static_cast<uint8_t>(AttributeOf(v.fg, v.bg));
}

// A position off the screen is dropped and does not count as a write.
void Put(VideoMemory& v, int row, int column, Cell c) {
  if (row < 1 || row > v.rows || column < 1 || column > kColumns) return;
  v.At(row, column) = c;
  ++v.writes;
}

// Rows are copied from the top down, so each is read before it is overwritten. The row that comes
// free takes the current colours, not those of the text above it.
void ScrollUp(VideoMemory& v) {
  for (int row = 1; row < v.rows; ++row)
    std::copy(v.cells[row], v.cells[row] + kColumns, v.cells[row - 1]);
  Cell blank{' ', CurrentAttribute(v)};
  std::fill(v.cells[v.rows - 1], v.cells[v.rows - 1] + kColumns, blank);
  ++v.writes;
}

void NextRow(VideoMemory& v) {
  v.cursorColumn = 1;
  if (v.cursorRow >= v.rows) {
    v.cursorRow = v.rows;
    ScrollUp(v);
  } else {
    ++v.cursorRow;
  }
}

}  // namespace

void ClearScreen(Machine& m) {
  VideoMemory& v = m.video;
  Cell blank{' ', CurrentAttribute(v)};
  for (int row = 1; row <= v.rows; ++row)
    std::fill(v.cells[row - 1], v.cells[row - 1] + kColumns, blank);
  ++v.writes;
  v.cursorRow = 1;
  v.cursorColumn = 1;
}

void SetColors(Machine& m, int16_t fg, int16_t bg) {
  m.video.fg = fg;
  m.video.bg = bg;
}

void MoveCursor(Machine& m, int row, int column) {
  m.video.cursorRow = std::clamp(row, 1, m.video.rows);
  m.video.cursorColumn = std::clamp(column, 1, kColumns);
}

void PrintText(Machine& m, std::string_view text, bool endLine) {
  VideoMemory& v = m.video;
  uint8_t attr = CurrentAttribute(v);
  for (char ch : text) {
    if (v.cursorColumn > kColumns) NextRow(v);
    Put(v, v.cursorRow, v.cursorColumn, Cell{static_cast<uint8_t>(ch), attr});
    ++v.cursorColumn;
  }
  // After 80 characters from column 1 the cursor is at column 81 and no row change has happened
  // yet, so this moves down one row, not two.
  if (endLine) NextRow(v);
  m.display.ConsoleOutput(text, endLine);
}

void PrintLines(Machine& m, std::string_view text, std::string_view insert) {
  while (!text.empty()) {
    size_t end = 0;
    while (end < text.size() && text[end] != '\n' && text[end] != '\1') ++end;
    const bool endLine = end < text.size() && text[end] == '\n';
    // A '\1' with nothing before it prints no empty piece, but an empty line still has to end.
    // "A\1B\n" with insert "xy" prints "A", "xy", then "B" with the line end.
    if (end > 0 || endLine) PrintText(m, text.substr(0, end), endLine);
    if (end < text.size() && text[end] == '\1') PrintText(m, insert, false);
    text.remove_prefix(end < text.size() ? end + 1 : end);
  }
}

std::string DecimalText(int32_t n) {
  char digits[11];  // -2147483648 at most, filled from the end
  char* const end = digits + sizeof digits;
  char* p = end;
  // Negated as unsigned, because 2147483648, the magnitude of the lowest value, does not fit
  // int32_t.
  uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  // The body runs at least once, so 0 gives "0".
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) *--p = '-';
  return std::string(p, end);
}

// Copies literal characters and fills each field from the next value. "###" gives " 42" for 42 and
// "%1234" for 1234: a number too wide is marked, never cut. A string is cut or padded with spaces
// to its field.
std::string FormatTemplate(std::string_view tmpl, std::initializer_list<FormatValue> values) {
  std::string out;
  const FormatValue* value = values.begin();
  size_t i = 0;
  while (i < tmpl.size()) {
    char c = tmpl[i];
    size_t width = 0;
    bool stringField = false;
    if (c == '\\') {
      size_t j = i + 1;
      while (j < tmpl.size() && tmpl[j] == ' ') ++j;
      // Only a second backslash, with nothing but spaces between, makes a field, and both count in
      // its width; otherwise the backslash is printed as it is.
      if (j < tmpl.size() && tmpl[j] == '\\') {
        stringField = true;
        width = j - i + 1;
      }
    } else if (c == '#') {
      size_t j = i;
      while (j < tmpl.size() && tmpl[j] == '#') ++j;
      width = j - i;
    }
    if (width == 0) {
      out += c;
      ++i;
      continue;
    }
    if (value == values.end()) break;  // a field with no value left ends the printing
    const size_t at = out.size();
    if (stringField) {
      // A value of the wrong kind still uses up its field: a number here leaves blanks, a string
      // in a # field prints as 0.
      const std::string_view text = value->isNumber ? std::string_view() : value->text;
      out.append(text.substr(0, width));
      out.resize(at + width, ' ');
    } else {
      const std::string digits = DecimalText(value->isNumber ? value->number : 0);
      if (digits.size() > width)
        out += '%';
      else
        out.resize(at + width - digits.size(), ' ');
      out.append(digits);
    }
    ++value;
    i += width;
  }
  return out;
}

void PrintFormatted(Machine& m, std::string_view tmpl, std::initializer_list<FormatValue> values,
                    bool endLine) {
  PrintText(m, FormatTemplate(tmpl, values), endLine);
}

void SetScreenRows(Machine& m, int rows) {
  if (rows == m.video.rows) return;
  // The PC heights, or a shorter screen on a display with fewer rows than the PC's 25.
  bool height = rows == 25 || rows == 43 || rows == 50 || (rows >= 1 && rows < 25);
  if (!height || !m.display.SetScreenRows(rows))
    m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, 0x0610);
  // Set before clearing, since ClearScreen blanks only the rows counted here.
  m.video.rows = rows;
  ClearScreen(m);
}

int ReadCell(Machine& m, int row, int column, int which) {
  if (row < 1 || row > m.video.rows || column < 1 || column > kColumns) return 0;
  const Cell& c = m.video.At(row, column);
  return which == 0 ? c.ch : c.attr;
}

void Beep(Machine& m) {
  m.display.Beep();
}

void ClearToLineEnd(Machine& m) {
  VideoMemory& v = m.video;
  int column = std::min(v.cursorColumn, kColumns);
  // Read before the loop, which overwrites this cell first.
  uint8_t attr = v.At(v.cursorRow, column).attr;
  for (int c = column; c <= kColumns; ++c) Put(v, v.cursorRow, c, Cell{' ', attr});
}

bool EgaPresent(Machine& m) {
  return m.display.EgaPresent();
}
bool VgaPresent(Machine& m) {
  return m.display.VgaPresent();
}

// Both corners are included, characters stay as they are, and the parts of the rectangle off the
// screen are skipped.
void FillAttributes(Machine& m, int top, int left, int bottom, int right, int16_t attribute,
                    int /*page*/, int /*noWait*/) {
  VideoMemory& v = m.video;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      if (row < 1 || row > v.rows || column < 1 || column > kColumns) continue;
      v.At(row, column).attr = static_cast<uint8_t>(attribute);
      ++v.writes;
    }
}

void WriteCells(Machine& m, std::string_view text, int row, int column, int16_t attribute,
                int /*page*/, int /*noWait*/) {
  VideoMemory& v = m.video;
  const uint8_t attr = static_cast<uint8_t>(attribute);
  // Row by row: the part of each run that lies on the screen is written, the rest skipped.
  int64_t at = column;
  size_t i = 0;
  while (i < text.size()) {
    if (at > kColumns) {
      at = 1;
      ++row;
    }
    // From column 79, "ABCD" gives a run of 2, then "CD" at column 1 of the next row. The run is
    // at least 1, so the loop always advances.
    const size_t run = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(text.size() - i), kColumns - at + 1));
    if (row >= 1 && row <= v.rows) {
      // A start left of the screen loses its first characters: from column -1, "ABCD" shows "C" at
      // column 1 and "D" at column 2.
      for (int64_t c = std::max<int64_t>(at, 1); c < at + static_cast<int64_t>(run); ++c) {
        v.cells[row - 1][c - 1] =
            Cell{static_cast<uint8_t>(text[i + static_cast<size_t>(c - at)]), attr};
        ++v.writes;
      }
    }
    i += run;
    at += static_cast<int64_t>(run);
  }
}

}  // namespace kivo
