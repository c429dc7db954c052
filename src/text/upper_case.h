// The program's upper-casing: a-z and a fixed table of accented code page 850 letters.
#pragma once

#include <string>
#include <string_view>

namespace kivo {

unsigned char UpperCaseChar(unsigned char c);
std::string UpperCase(std::string_view s);
void UpperCaseInPlace(std::string& s);

}  // namespace kivo
