// A named file as a host shows it: UTF-8 text converted, a file of more than 16,000 lines as
// consecutive parts of 16,000 lines, each its own entry of the list ("BIG.LOG 3/63"), read
// from its own start so that positions past 2 GiB work. Reached through
// Program::openListedFile, which only a host sets: KIVO.EXE carries none of it.
#pragma once

#include <cstdint>
#include <string>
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

// The scan of a text for its shape, a read of 256 KiB at a time, so that it can stop once
// the parts wanted are found and go on later: every 16,000th line end (CR LF, LF or a single
// CR) starts a part when text follows it; the encoding is decided from the first 64 KiB
// (StartsAsUtf8).
class TextScan {
 public:
  // Reads on from where the last step stopped (file open as Binary); false once the text has
  // ended, the shape then whole.
  bool Step(Dos& dos, int file);
  bool Ended() const { return ended_; }
  // The parts known to hold text: all of them once the text has ended.
  size_t PartsFound() const;
  const TextShape& Shape() const { return shape_; }

 private:
  TextShape shape_;
  std::string chunk_;  // the read buffer, kept from step to step
  int64_t position_ = 0;  // offset of the next read
  int32_t partLines_ = 0;  // lines ended in the part being read
  bool crBefore_ = false;  // the last read ended in a CR; an LF may follow it
  bool ended_ = false;
};

// Reads file (open as Binary) through, in large reads.
TextShape ScanTextShape(Dos& dos, int file);

// A big file whose parts are still being found: the first screen waits only for its first
// part, and the rest is scanned while the program waits for a key (ScanPartsWhileIdle).
struct PartScan {
  TextScan text;
  std::string path;
  int file = 0;  // open on path while a document is shown (closed with its files)
  int16_t firstEntry = 0;  // its part 1 in the list; 0: every file's parts are listed
  int16_t listed = 0;      // its parts in the list
  // The title that the scan brings up to date: the entry shown, its name, the list's count.
  std::string shownName;
  int16_t shownIndex = 0;
  int16_t listCount = 0;
};

// The scan of a run's big files kept while the program runs, for OpenListedFile and the
// keyboard's idle work: made for one Program (a host's main, a test), it is that Program's
// while it lives.
class PartScanning {
 public:
  explicit PartScanning(Program& p);
  ~PartScanning();
  PartScanning(const PartScanning&) = delete;
  PartScanning& operator=(const PartScanning&) = delete;
  // p's scan, else null (each file is then scanned through when first entered).
  static PartScan* Of(const Program& p);

  Program& program;
  PartScan scan;
};

// Opens entry index of the list as file 1 (documentPath is its path) and makes its title in
// documentTitle. The first time a file is entered it is scanned for its parts, and entries for
// parts 2 on are put after it in the list; a part is read into a memory file of its own.
// Refusals are OpenNamedFile's. With startAtLastPart (then cleared), the first file entered
// opens at its last part instead. Returns the entry opened, its name in shown, and sets
// documentCount. convertedCopy (which must be set) converts UTF-8 text and expands tabs.
// With a PartScanning, a file is scanned only as far as the part after the one entered (the title
// then "BIG.LOG 1/2+"); the rest is left to ScanPartsWhileIdle, or to the entry of a part
// not yet found.
int16_t OpenListedFile(Program& p, FileList& list, int16_t index, const char*& shown);

// Idle work for the keyboard (context: a PartScanning): scans about 2 MB more of the file
// being scanned and brings the title's count up to date, drawing nothing; true while more
// remains.
bool ScanPartsWhileIdle(void* scanning);

}  // namespace kivo
