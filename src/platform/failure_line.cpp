// The run-time failure line. The address is the segment of the main code, 1000h, and the
// failure's place, both as four capital hex digits.
#include "platform/failure_line.h"

namespace kivo {

std::string FailureLine(std::string_view text, std::string_view module, uint16_t place) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line(text);
  line += " in module ";
  line += module;
  line += " at address 1000:";
  for (int shift = 12; shift >= 0; shift -= 4) line += kHex[(place >> shift) & 15];
  return line;
}

}  // namespace kivo
