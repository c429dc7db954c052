// Where each line of file 1 lies: the one place that turns line-table entries into a line's
// first byte, its length and its line end. For an attached document, and for any file whose
// lines all end in CR LF, line i starts 2 bytes after entry i - 1 and is entry i - entry
// (i - 1) - 2 long. A line marked as ending in a single LF or CR (LineTable::ShortEnd) has a
// 1-byte line end, so the line after it starts 1 byte after its entry. Positions are
// computed in 64 bits: every caller keeps its own clamps, whatever a table holds.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace kivo {

// The bytes that end line i: 2 for CR LF, 1 when marked.
int LineEndBytes(const Program& p, int i);

// The file position of the first byte of line i (1 to lineCount).
int64_t LineStart(const Program& p, int i);

// The length of line i without its line end.
int64_t LineLength(const Program& p, int i);

// The file position of the last byte of line i's line end: its LF, or its single CR.
int64_t LineEnd(const Program& p, int i);

}  // namespace kivo
