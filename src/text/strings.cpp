// RINSTR and the in-place string operations. The in-place ones keep every string's length:
// bytes move within the string and a blank fills the place that opens.
#include "text/strings.h"

#include <utility>

namespace kivo {

void RINSTR(std::string_view text, std::string_view pattern, int16_t& result) {
  // An empty text holds nothing, not even the empty pattern.
  const size_t found = text.empty() ? std::string_view::npos : text.rfind(pattern);
  result = found == std::string_view::npos ? 0 : static_cast<int16_t>(found + 1);
}

void ReverseText(std::string& s) {
  size_t n = s.size();
  for (size_t i = 0; i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
}

void DeleteCharAt(std::string& s, int16_t position) {
  // Compared as unsigned, so a negative position counts as beyond the end.
  size_t pos = static_cast<uint16_t>(position);
  size_t n = s.size();
  if (pos == 0 || pos > n) return;
  for (size_t i = pos; i < n; ++i) s[i - 1] = s[i];
  s[n - 1] = ' ';
}

void InsertSpaceAt(std::string& s, int16_t position) {
  size_t pos = static_cast<uint16_t>(position);
  size_t n = s.size();
  if (pos == 0 || pos > n) return;
  for (size_t i = n - 1; i >= pos; --i) s[i] = s[i - 1];
  s[pos - 1] = ' ';
}

}  // namespace kivo
