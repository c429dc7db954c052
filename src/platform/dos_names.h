// DOS name rules shared by the host and the scripted DOS: capitals, wildcards, the characters
// DOS refuses in a name, and drive numbers from drive letters.
#pragma once

#include <string>
#include <string_view>

namespace kivo {

// a-z to capitals; every other byte as it is.
std::string UpperAscii(std::string_view s);
char UpperAsciiChar(char c);
bool HasWildcard(std::string_view s);
// Control codes, 127 and "|<>+,;=[] may not stand in a DOS name.
bool RefusedNameCharacter(char c);
// The drive a drive string names by the low five bits of its first character (A = 1): 0 for
// the empty string (the current drive), -1 when that is no drive letter.
int DriveNumber(std::string_view drive);

}  // namespace kivo
