// One table of names for both file services: the host's (HostDos, tests/unit/host) and
// KIVO.EXE's under DOS (DOSPROBE NAME i in DOSBox, tests/dos). Plain names, names ending in
// ":" that are no device, devices, names past 79 characters and odd drive characters. Both
// run it in a current directory C:\DOCS that holds TEXT.TXT ("text"), OUT.TXT ("old text")
// and a directory SUB; no other drive letter is named. Plain data, so that the DOS program
// can hold it too.
#pragma once

namespace kivo::names {

struct NameCase {
  const char* name;
  bool fileExists;
  bool directoryExists;
  // GetCurrentDirectory(name): the current directory of the drive that the name's first
  // character names by its low five bits (0: the current drive), "" for no drive.
  const char* directoryOfDrive;
  // Opened for output, "x" written and closed: "" when that works, else the failure text;
  // nullptr: not opened (a printer, a directory).
  const char* output;
  // The file that holds "x" afterwards, "" for none; the others are as they were.
  const char* written;
};

// 71 characters that name \DOCS again, then TEXT.TXT: 79 characters, and 3 more.
#define KIVO_LONG_PREFIX                                      \
  "SUB\\..\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\" \
  ".\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\"

inline constexpr NameCase kNameCases[] = {
    {"NEW1.TXT", false, false, "", "", "NEW1.TXT"},
    {"new2.txt", false, false, "", "", "NEW2.TXT"},
    {"TEXT.TXT", true, false, "", "", "TEXT.TXT"},
    {"SUB", false, true, "", nullptr, ""},
    // A name that ends in ":" or ":BIN" stands for a device; a file's name is no device.
    {"OUT.TXT:", false, false, "", "Bad file name", ""},
    {"OUT.TXT:BIN", false, false, "", "Bad file name", ""},
    {"NEW3.TXT:", false, false, "", "Bad file name", ""},
    {"NEW4.TXT:BIN", false, false, "", "Bad file name", ""},
    {"SUB\\OUT:", false, false, "", "Bad file name", ""},
    // Devices, in any directory that exists.
    {"NUL", true, false, "", "", ""},
    {"NUL:", true, false, "", "", ""},
    {"nul:BIN", true, false, "", "", ""},
    {"SUB\\NUL", true, false, "", "", ""},
    {"NODIR\\NUL", false, false, "", "Path not found", ""},
    {"LPT1", true, false, "", nullptr, ""},
    {"PRN:", true, false, "", nullptr, ""},
    // Past 79 characters a name is its first 79.
    {KIVO_LONG_PREFIX "TEXT.TXTZZZ", true, false, "", nullptr, ""},
    {KIVO_LONG_PREFIX "NEW5.TXTZZZ", false, false, "", "", "NEW5.TXT"},
    // Drive characters: the low five bits; 0 ("@", "`") is the current drive.
    {"@", false, false, "\\DOCS", nullptr, ""},
    {"`", false, false, "\\DOCS", nullptr, ""},
    {"@:", false, false, "\\DOCS", nullptr, ""},
    {"@:TEXT.TXT", false, false, "\\DOCS", "Path not found", ""},
    {"`:NEW6.TXT", false, false, "\\DOCS", "Path not found", ""},
    {"[:NEW7.TXT", false, false, "", "Path not found", ""},
    {"1:NEW8.TXT", false, false, "", "Path not found", ""},  // 1 is drive Q
};

#undef KIVO_LONG_PREFIX

}  // namespace kivo::names
