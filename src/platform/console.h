// Console and video services over the machine's video memory, for the logic: the cursor, the
// current colours, plain and formatted printing, and direct cell writes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace kivo {

// The attribute byte of a colour pair: (bg AND 15) x 16 + (fg AND 15), plus 128 when bit 4
// of the foreground is set.
int16_t AttributeOf(int16_t fg, int16_t bg);

void ClearScreen(Machine& m);
void SetColors(Machine& m, int16_t fg, int16_t bg);
void MoveCursor(Machine& m, int row, int column);
void PrintText(Machine& m, std::string_view text, bool endLine);
// Prints a text held as data: each '\n' ends a line, and each '\1' stands for insert, which
// is printed as it is. What follows the last '\n' is printed without ending the line.
void PrintLines(Machine& m, std::string_view text, std::string_view insert = {});

// One value for a template field: a string for a backslash field, a number for a # field.
struct FormatValue {
  FormatValue(std::string_view s) : isNumber(false), text(s) {}
  FormatValue(const char* s) : isNumber(false), text(s) {}
  FormatValue(const std::string& s) : isNumber(false), text(s) {}
  FormatValue(int32_t n) : isNumber(true), number(n) {}
  FormatValue(int16_t n) : isNumber(true), number(n) {}
  bool isNumber;
  std::string_view text;
  int32_t number = 0;
};

// n in decimal digits, with a minus sign in front when negative: every number the program
// prints is made by this.
std::string DecimalText(int32_t n);

// The text a template gives for the values, as PrintFormatted prints it.
std::string FormatTemplate(std::string_view fieldTemplate,
                           std::initializer_list<FormatValue> values);
void PrintFormatted(Machine& m, std::string_view fieldTemplate,
                    std::initializer_list<FormatValue> values, bool endLine);

// 25, 43 or 50 rows, fewer than 25 where the display is shorter, or a display's own height up
// to 50 where it has it; the screen is cleared.
void SetScreenRows(Machine& m, int rows);
// The character (which = 0) or the attribute (which = 1) of a cell.
int ReadCell(Machine& m, int row, int column, int which);
void Beep(Machine& m);

// Blanks the row from the cursor to column 80 in the attribute of the cell under the
// cursor. The cursor does not move.
void ClearToLineEnd(Machine& m);
bool EgaPresent(Machine& m);
bool VgaPresent(Machine& m);
void FillAttributes(Machine& m, int top, int left, int bottom, int right, int16_t attribute,
                    int page, int noWait);
// Writes the characters with one attribute; text past column 80 goes on at the next row.
// The cursor and the current colours are not used.
void WriteCells(Machine& m, std::string_view text, int row, int column, int16_t attribute, int page,
                int noWait);

}  // namespace kivo
