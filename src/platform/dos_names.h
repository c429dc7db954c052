// DOS name rules shared by the logic and the host, scripted and DOS file services: capitals,
// wildcards, the characters DOS refuses in a name, drive numbers from drive letters, and
// device names.
#pragma once

#include <functional>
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

// Whether a name matches a search pattern as DOS's directory search compares them: both in
// the 11-character form (the name before the first "." padded to 8 with blanks, the extension
// to 3; a "*" fills the rest of its part with "?"), where "?" matches any character, a blank
// included, and letters match in either case. So "*.*" matches every name, "*" only names
// without an extension, and "A*.T?T" matches "ABC.TXT" and "A.TET".
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// Command-line words (each followed by a NUL) parted into those that name existing files,
// and the rest joined by blanks (into rest only when some word names a file), as
// Dos::FileWords gives them.
// A word that begins with "-" or "@", holds "*" or "?", or is HELP in any case is left to the
// rest whatever namesFile says; a device name is no file.
void SplitFileWords(std::string_view words, const std::function<bool(std::string_view)>& namesFile,
                    std::string& fileWords, std::string& rest);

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
