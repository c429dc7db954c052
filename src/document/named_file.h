// A file named on the command line, in a list file or by the default patterns, opened as
// file 1 with a line table of its own: the one way from a named file to what the viewer reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/program.h"

namespace kivo {

// Opens documentPath as file 1 (a file that cannot be opened is the run-time failure, as a
// document's executable is) and builds its table with ScanLineTable: documentBase,
// lineCount, longestLine, textEnd, LineTable, and documentDate from the file's time stamp.
// A file with tabs is shown through convertedCopy, where the platform has one.
// A file whose table cannot be built is refused: the one-line message is printed on the
// status row and the run ends with exit code 1, as a document of too many lines does.
void OpenNamedFile(Program& p);

// Ends the run with exit code 1 after a one-line message on the status row, '\1' in text
// standing for insert, every file closed: what a file viewer does with nothing to show.
[[noreturn]] void EndWithMessage(Program& p, std::string_view text, std::string_view insert);

// "MM/DD/YY HH:MM" of a time stamp packed as Dos::FileTime gives it (not 0), into text.
void DateText(uint32_t stamp, std::string& text);

}  // namespace kivo
