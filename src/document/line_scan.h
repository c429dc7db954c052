// The line table of a file that carries none: built by reading the file itself.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace kivo {

struct LineScan {
  enum Result { kDone, kTooManyLines, kLineTooLong } result = kDone;
  bool sawTab = false;  // a tab stands in some line
};

// Reads file 1 (p.documentFile) from its first byte in reads of 6,000 bytes and fills
// lineCount, longestLine, documentBase (0), textEnd and LineTable entries 0 to lineCount
// with their short-end marks. A line ends in CR LF, LF or CR; a last line needs no line end;
// the first Ctrl-Z ends the text (it and what follows are no line); an empty text is one
// empty line. More than 16,000 lines, or a line of more than 32,767 characters, stops the
// scan at once, so that a huge file is not read to its end. The reads go through the
// read-ahead window's buffer, which ViewDocument takes as empty.
LineScan ScanLineTable(Program& p);

}  // namespace kivo
