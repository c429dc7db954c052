// Console and video services. The cursor may stand one place past column 80 after text that
// filled a row; the next character (not the end of the text) moves it to the next row, so
// text that stops exactly at column 80 never scrolls.
#include "platform/console.h"

#include <algorithm>

namespace kivo {

int16_t AttributeOf(int16_t fg, int16_t bg) {
  // Bit 7 is the blink bit: a blinking foreground and a background of 8 to 15 both set it.
  return static_cast<int16_t>(((bg & 15) * 16 + (fg & 15)) | ((fg & 16) ? 128 : 0));
}

namespace {

uint8_t CurrentAttribute(const VideoMemory& v) {
  return static_cast<uint8_t>(AttributeOf(v.fg, v.bg));
}

void Put(VideoMemory& v, int row, int column, Cell c) {
  if (row < 1 || row > v.rows || column < 1 || column > kColumns) return;
  v.At(row, column) = c;
  ++v.writes;
}

// Writes the characters of text from column (1 to 80) on in one row, as far as the row
// reaches, in one attribute; the number of characters the row took. A row outside the screen
// takes them and shows nothing. Drawing writes whole runs: this is the console's inner loop.
size_t PutRun(VideoMemory& v, int row, int column, std::string_view text, uint8_t attr) {
  const size_t room = static_cast<size_t>(kColumns - column + 1);
  const size_t n = text.size() < room ? text.size() : room;
  if (row < 1 || row > v.rows || n == 0) return n;
  Cell* cell = &v.At(row, column);
  for (size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<uint8_t>(text[i]), attr};
  ++v.writes;
  return n;
}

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
  std::fill(v.cells[0], v.cells[0] + kColumns, blank);
  for (int row = 1; row < v.rows; ++row) std::copy(v.cells[0], v.cells[0] + kColumns, v.cells[row]);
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
  for (std::string_view rest = text; !rest.empty();) {
    if (v.cursorColumn > kColumns) NextRow(v);
    const size_t n = PutRun(v, v.cursorRow, v.cursorColumn, rest, attr);
    v.cursorColumn += static_cast<int>(n);
    rest.remove_prefix(n);
  }
  if (endLine) NextRow(v);
  m.display.ConsoleOutput(text, endLine);
}

void PrintLines(Machine& m, std::string_view text, std::string_view insert) {
  while (!text.empty()) {
    size_t end = 0;
    while (end < text.size() && text[end] != '\n' && text[end] != '\1') ++end;
    const bool endLine = end < text.size() && text[end] == '\n';
    if (end > 0 || endLine) PrintText(m, text.substr(0, end), endLine);
    if (end < text.size() && text[end] == '\1') PrintText(m, insert, false);
    text.remove_prefix(end < text.size() ? end + 1 : end);
  }
}

std::string DecimalText(int32_t n) {
  char digits[11];  // -2147483648 at most, filled from the end
  char* const end = digits + sizeof digits;
  char* p = end;
  uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) *--p = '-';
  return std::string(p, end);
}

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
  // The PC heights, a shorter screen on a display with fewer rows than the PC's 25, or a
  // display's own height up to 50: which of them can be shown is the display's to say.
  bool height = rows >= 1 && rows <= kMaxRows;
  if (!height || !m.display.SetScreenRows(rows))
    m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, 0x0610);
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
  uint8_t attr = v.At(v.cursorRow, column).attr;
  for (int c = column; c <= kColumns; ++c) Put(v, v.cursorRow, c, Cell{' ', attr});
}

bool EgaPresent(Machine& m) {
  return m.display.EgaPresent();
}
bool VgaPresent(Machine& m) {
  return m.display.VgaPresent();
}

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
  while (!text.empty()) {
    if (column > kColumns) {
      column = 1;
      ++row;
    }
    if (column < 1) {  // the characters left of the screen are not shown
      text.remove_prefix(std::min(text.size(), static_cast<size_t>(1 - column)));
      column = 1;
      continue;
    }
    const size_t n = PutRun(v, row, column, text, attr);
    column += static_cast<int>(n);
    text.remove_prefix(n);
  }
}

}  // namespace kivo
