// A named file as a host shows it: UTF-8 text converted, a file of more than 16,000 lines as
// consecutive parts of 16,000 lines, each its own entry of the list ("BIG.LOG 3/63"), read
// from its own start so that positions past 2 GiB work. Reached through
// Program::openListedFile, which only a host sets: KIVO.EXE carries none of it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "program/program.h"
#include "startup/file_list.h"

namespace kivo {

// Where the parts of a text start (offsets from 0; the first is 0), where its text ends (its
// first Ctrl-Z, else its length) and whether it reads as UTF-8.
struct TextShape {
  std::vector<int64_t> partStarts{0};
  int64_t textEnd = 0;
  bool utf8 = false;
};

// Reads file (open as Binary) once, in large reads: every 16,000th line end (CR LF, LF or a
// single CR) starts a part when text follows it; the encoding is decided from the first 64
// KiB (StartsAsUtf8).
TextShape ScanTextShape(Dos& dos, int file);

// Opens entry index of the list as file 1 (documentPath is its path). The first time a file
// is entered it is scanned for its parts, and entries for parts 2 on are put after it in
// the list; a part is read into a memory file of its own. Refusals are OpenNamedFile's.
// With startAtLastPart (then cleared), the first file entered opens at its last part instead.
// Returns the entry opened, its name in shown, and sets documentCount. convertedCopy (which
// must be set) converts UTF-8 text and expands tabs.
int16_t OpenListedFile(Program& p, FileList& list, int16_t index, const char*& shown);

}  // namespace kivo
