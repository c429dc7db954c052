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

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The integer and fraction digits read as one sequence; beyond its end every digit is 0.
struct Digits {
  std::string_view whole;
  std::string_view fraction;
  size_t size() const { return whole.size() + fraction.size(); }
  int32_t operator[](size_t j) const {
    if (j < whole.size()) return whole[j] - '0';
    j -= whole.size();
    return j < fraction.size() ? fraction[j] - '0' : 0;
  }
};

}  // namespace

Number ReadNumber(std::string_view text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Digits digits;
  size_t start = i;
  while (i < n && IsDigit(text[i])) ++i;
  digits.whole = text.substr(start, i - start);
  if (i < n && text[i] == '.') {
    start = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    digits.fraction = text.substr(start, i - start);
  }
  Number result;
  if (digits.size() == 0) return result;
  int32_t power = 0;
  if (i < n && IsExponentLetter(text[i])) {
    size_t j = i + 1;
    bool negativePower = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) negativePower = text[j++] == '-';
    for (; j < n && IsDigit(text[j]); ++j) {
      power = power * 10 + (text[j] - '0');
      if (power > kPowerLimit) power = kPowerLimit;
    }
    if (negativePower) power = -power;
  }
  // Zero stays zero whatever its exponent.
  size_t first = 0;
  while (first < digits.size() && digits[first] == 0) ++first;
  if (first == digits.size()) return result;
  result.sign = negative ? -1 : 1;

  // How many digits, from the first significant one, stand before the decimal point.
  const size_t point = digits.whole.size();
  int32_t before;
  if (first < point)
    before = point - first > kSpan ? static_cast<int32_t>(kSpan)
                                   : static_cast<int32_t>(point - first) + power;
  else
    before = first - point > kSpan ? -static_cast<int32_t>(kSpan)
                                   : power - static_cast<int32_t>(first - point);

  int32_t magnitude = 0;
  if (before > 5) {
    magnitude = 100000;  // at least 10^5: beyond the 16-bit range
  } else if (before >= 0) {
    const size_t last = first + static_cast<size_t>(before);  // the first digit after the point
    for (size_t j = first; j < last; ++j) magnitude = magnitude * 10 + digits[j];
    const int32_t next = digits[last];
    bool more = false;
    for (size_t j = last + 1; j < digits.size() && !more; ++j) more = digits[j] != 0;
    if (next > 5 || (next == 5 && (more || (magnitude & 1) != 0))) ++magnitude;
  }
  // A value below 0.1 (before < 0) rounds to 0.
  const int32_t value = negative ? -magnitude : magnitude;
  result.rounded = static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
  return result;
}

}  // namespace kivo
