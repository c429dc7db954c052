// Line jump and command shell. A jump only ever sets topLine to a line of the document
// (1 to lineCount); any other result leaves the view as it was.
#include "commands/line_jump.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/console.h"
#include "text/input_field.h"

namespace kivo {

namespace {

constexpr std::string_view kAskCount = "Number of lines? ";
constexpr std::string_view kAskLine = "Goto which line? ";
constexpr std::string_view kShellNote = "Type EXIT to return to KIVO";
constexpr int16_t kFieldColumn = 18;
constexpr int16_t kFieldWidth = 5;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The nearest integer; a value exactly halfway goes to the even neighbour.
double RoundHalfEven(double x) {
  double down = std::floor(x);
  double rest = x - down;
  if (rest > 0.5) return down + 1;
  if (rest < 0.5) return down;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

}  // namespace

int16_t EntryNumber(std::string_view entry) {
  size_t i = 0;
  while (i < entry.size() && entry[i] == ' ') ++i;
  bool negative = false;
  if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) {
    negative = entry[i] == '-';
    ++i;
  }
  // The digits make an integer mantissa and a power of ten: 2.5 is 25 and -1.
  double mantissa = 0;
  int32_t exponent = 0;
  bool anyDigit = false;
  for (; i < entry.size() && IsDigit(entry[i]); ++i) {
    mantissa = mantissa * 10 + (entry[i] - '0');
    anyDigit = true;
  }
  if (i < entry.size() && entry[i] == '.') {
    for (++i; i < entry.size() && IsDigit(entry[i]); ++i) {
      mantissa = mantissa * 10 + (entry[i] - '0');
      --exponent;
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  // An exponent counts only when a digit follows its letter and optional sign.
  if (i < entry.size() &&
      (entry[i] == 'E' || entry[i] == 'e' || entry[i] == 'D' || entry[i] == 'd')) {
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < entry.size() && (entry[j] == '+' || entry[j] == '-')) {
      negativeExponent = entry[j] == '-';
      ++j;
    }
    if (j < entry.size() && IsDigit(entry[j])) {
      int32_t power = 0;
      for (; j < entry.size() && IsDigit(entry[j]); ++j)
        power = std::min(power * 10 + (entry[j] - '0'), 9999);
      exponent += negativeExponent ? -power : power;
    }
  }
  // Zero stays zero whatever its exponent (0 times an infinite power would be no number).
  if (mantissa == 0) return 0;
  // Dividing by an exact power of ten keeps halves such as 25E-1 exact.
  double value = mantissa;
  if (exponent > 0)
    value *= std::pow(10.0, std::min(exponent, 400));
  else if (exponent < 0)
    value /= std::pow(10.0, std::min(-exponent, 400));
  if (negative) value = -value;
  // Values beyond the 16-bit range are held at its ends: a huge count still moves to the
  // first or the last line, a huge line number is simply not a line of the document.
  value = std::clamp(RoundHalfEven(value), -32768.0, 32767.0);
  return static_cast<int16_t>(value);
}

void GotoLine(Program& p) {
  Machine& m = p.machine;
  ViewState& v = p.view;
  const int16_t row = static_cast<int16_t>(v.pageLines + 5);
  const bool relative = p.keyText == "+" || p.keyText == "-";

  SetColors(m, p.colors.barColors.fg, p.colors.barColors.bg);
  MoveCursor(m, row, 1);
  ClearToLineEnd(m);
  PrintText(m, relative ? kAskCount : kAskLine, false);
  std::string entry = EditField(m, v.mousePresent, kFieldColumn, row, "", kFieldWidth,
                                p.colors.barColors.fg, p.colors.barColors.bg);
  if (!entry.empty()) {
    // Computed in 32 bits, so the relative forms never wrap before they are clamped.
    int32_t n = EntryNumber(entry);
    if (p.keyText == "+") {
      n = v.topLine + n;
      if (n > v.lineCount) n = v.lineCount;
    } else if (p.keyText == "-") {
      n = v.topLine - n;
      if (n < 1) n = 1;
    }
    if (n >= 1 && n <= v.lineCount) v.topLine = static_cast<int16_t>(n);
  }
  SetColors(m, p.colors.textColors.fg, p.colors.textColors.bg);
}

void CommandShell(Program& p) {
  Machine& m = p.machine;
  MoveCursor(m, p.view.pageLines + 5, 1);
  PrintText(m, kShellNote, true);
  m.shell.Run();
}

}  // namespace kivo
