// The value of a decimal number is its significant digits and the place of the decimal point
// among them, so the integer part, the rounding digit and whether anything non-zero follows
// it are read straight from the text: no arithmetic wider than 32 bits, no floating point.
#include "text/number.h"

#include <cstddef>

namespace kivo {

namespace {

// Exponents are held to this size; with the span below, any entry shorter than about 100,000
// characters is converted exactly.
constexpr int32_t kPowerLimit = 99999;
constexpr size_t kSpan = 200000;
constexpr size_t kNone = static_cast<size_t>(-1);

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSign(char c) {
  return c == '+' || c == '-';
}

}  // namespace

Number ReadNumber(std::string_view text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && IsSign(text[i])) negative = text[i++] == '-';

  // The mantissa: digits with at most one decimal point among them. Digits are counted from
  // 0; whole of them stand before the point, and the first non-zero one is digit first.
  const size_t start = i;
  size_t count = 0, whole = kNone, first = kNone;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      if (first == kNone && text[i] != '0') first = count;
      ++count;
    } else if (text[i] == '.' && whole == kNone) {
      whole = count;
    } else {
      break;
    }
  }
  if (whole == kNone) whole = count;
  const size_t end = i;

  // An exponent counts only when a digit follows its letter and optional sign.
  int32_t power = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    bool negativePower = false;
    if (j < n && IsSign(text[j])) negativePower = text[j++] == '-';
    for (; j < n && IsDigit(text[j]); ++j) {
      power = power * 10 + (text[j] - '0');
      if (power > kPowerLimit) power = kPowerLimit;
    }
    if (negativePower) power = -power;
  }

  // No digits, or only zeros (whatever the exponent), is 0.
  Number result;
  if (first == kNone) return result;
  result.sign = negative ? -1 : 1;

  // How many digits, from the first significant one, stand before the decimal point.
  int32_t before;
  if (first < whole)
    before = whole - first > kSpan ? static_cast<int32_t>(kSpan)
                                   : static_cast<int32_t>(whole - first) + power;
  else
    before = first - whole > kSpan ? -static_cast<int32_t>(kSpan)
                                   : power - static_cast<int32_t>(first - whole);

  int32_t magnitude = 0;
  if (before > 5) {
    magnitude = 100000;  // at least 10^5: beyond the 16-bit range
  } else if (before >= 0) {
    // Digits up to last make the integer part; digit last decides the rounding, with any
    // non-zero digit after it. Digits past the end are zeros.
    const size_t last = first + static_cast<size_t>(before);
    int32_t next = 0;
    bool more = false;
    size_t j = 0;
    for (size_t k = start; k < end; ++k) {
      if (!IsDigit(text[k])) continue;  // the decimal point
      const int32_t d = text[k] - '0';
      if (j < last)
        magnitude = magnitude * 10 + d;
      else if (j == last)
        next = d;
      else if (d != 0)
        more = true;
      ++j;
    }
    for (; j < last; ++j) magnitude *= 10;
    if (next > 5 || (next == 5 && (more || (magnitude & 1) != 0))) ++magnitude;
  }
  // A value below 0.1 (before < 0) rounds to 0.
  const int32_t value = negative ? -magnitude : magnitude;
  result.rounded = static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
  return result;
}

}  // namespace kivo
