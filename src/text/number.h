// Numbers typed by the user or read from a settings line, in integers only: the exact decimal
// value is rounded, never approximated in floating point.
#pragma once

#include <cstdint>
#include <string_view>

namespace kivo {

struct Number {
  int16_t rounded = 0;  // to the nearest integer, halves to even, held to -32768..32767
  int8_t sign = 0;      // -1, 0 or 1: the sign of the exact value before rounding
};

// The number at the start of text: leading blanks, an optional sign, digits, a decimal point
// and fraction, then an exponent (E, e, D or d, an optional sign, digits; it counts only when
// a digit follows). Text that does not start with a number gives 0.
Number ReadNumber(std::string_view text);

}  // namespace kivo
