// The one-line input field and the timed key wait, used by every prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace kivo {

// mousePresent is the answer of MouseReset (0: no mouse).
std::string EditField(Machine& m, int16_t mousePresent, int16_t fieldColumn, int16_t fieldRow,
                      std::string_view initialText, int16_t width, int16_t fg, int16_t bg);

// The key read, "X" for a click, or "" when the limit (tenths of a second; 0 = 6000 s) ran out.
std::string WaitKey(Machine& m, int16_t mousePresent, int16_t tenths);

}  // namespace kivo
