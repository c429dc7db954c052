// DOS name rules shared by the host and the scripted DOS.
#include "platform/dos_names.h"

namespace kivo {

char UpperAsciiChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAsciiChar(c);
  return out;
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

bool RefusedNameCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || u == 127 || std::string_view("\"|<>+,;=[]").find(c) != std::string_view::npos;
}

int DriveNumber(std::string_view drive) {
  if (drive.empty()) return 0;
  int number = static_cast<unsigned char>(drive[0]) & 31;
  return number >= 1 && number <= 26 ? number : -1;
}

}  // namespace kivo
