// DOS name rules shared by the host and the scripted DOS: capitals, wildcards, the characters
// DOS refuses in a name, drive numbers from drive letters, and device names.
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
// the empty string and for a character whose low five bits are 0 ("@", "`"), the current
// drive as DOS takes drive number 0; -1 past Z.
int DriveNumber(std::string_view drive);

// The DOS device a name stands for: "LPT1" to "LPT4", "PRN", "COM1" to "COM4", "AUX" or "NUL",
// "" for a file. As on DOS the device is its name whatever the extension and the folder
// ("lpt1.txt", "LPT1.", "C:\ANY\DIR\PRN", "NUL.DAT", "com2.out"); a trailing ":" or ":BIN"
// (raw output) may follow. directory receives the part before the last level
// ("C:\ANY\DIR\", "" for none), which must be an existing directory for the device to open.
std::string DeviceName(std::string_view name, std::string* directory = nullptr);
// The port a device name reaches: PRN is LPT1 and AUX is COM1; any other is itself.
std::string_view PortOfDevice(std::string_view device);
// A printer port that a document may choose: a printer device alone (LPT1 to LPT4, PRN or
// NUL, with or without ":"), never a serial port, a file or a folder.
bool IsPrinterPortName(std::string_view port);

}  // namespace kivo
