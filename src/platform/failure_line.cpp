// The run-time failure line. The address is the segment of the main code, 1000h, and the
// failure's place, both as four capital hex digits.
#include "platform/failure_line.h"

namespace kivo {

namespace {

size_t Put(char* out, std::string_view s) {
  const size_t n = s.size() < 40 ? s.size() : 40;
  for (size_t i = 0; i < n; ++i) out[i] = s[i];
  return n;
}

}  // namespace

size_t FormatFailureLine(char* out, std::string_view text, std::string_view module,
                         uint16_t place) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t n = Put(out, text);
  n += Put(out + n, " in module ");
  n += Put(out + n, module);
  n += Put(out + n, " at address 1000:");
  for (int shift = 12; shift >= 0; shift -= 4) out[n++] = kHex[(place >> shift) & 15];
  return n;
}

std::string FailureLine(std::string_view text, std::string_view module, uint16_t place) {
  char line[kFailureLineSize];
  return std::string(line, FormatFailureLine(line, text, module, place));
}

}  // namespace kivo
