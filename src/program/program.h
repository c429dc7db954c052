// The run's shared state in one record: every operation of the program takes the Program
// (or the parts it needs) by reference. A test builds a fresh Program on a scripted machine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#if defined(KIVO_FAR_LINE_TABLE)
#include "platform/far_line_table.h"
#endif

namespace kivo {

constexpr int16_t kMaxLines = 16000;

// The viewer's state. Counts, lines and columns are 16-bit and file positions and longestLine
// 32-bit, because the limits and wrap-arounds of the behaviour are those of these widths.
struct ViewState {
  int16_t pageLines = 20;  // screen rows minus 5: 20, 38 or 45
  int16_t topLine = 1;
  int16_t leftColumn = 1;
  int16_t lineCount = 0;
  int32_t longestLine = 0;
  int16_t markFirst = 0;  // 0 and 0: nothing marked
  int16_t markLast = 0;
  int16_t foundLine = 0;
  int16_t foundColumn = 0;
  int32_t foundPosition = 0;
  int16_t rulerOn = 0;
  int16_t rulerColumn = 0;
  int32_t documentBase = 0;
  int16_t documentCount = 0;
  int16_t documentIndex = 0;
  int16_t startLine = 1;
  int16_t mousePresent = 0;
};

// Entry i (1 to lineCount) is the file position of the carriage return that ends line i;
// entry 0 is documentBase - 1. Line i starts at entry(i - 1) + 2. A file that the viewer
// scanned itself may end a line in a single LF or CR: such a line is marked (ShortEnd), its
// entry is the position of that byte, and the next line starts 1 byte after it (see
// program/line_geometry.h). The DOS build keeps the entries and the marks outside its 64 KiB
// data segment, behind the same calls.
//
// Entries never written read as 0, as in a table made all 0; they are zeroed when first
// reached, so that a start does not fill 64 KB which the document block then overwrites.
#if !defined(KIVO_FAR_LINE_TABLE)
struct LineTable {
  int32_t& operator()(int i) {
    if (i >= reached_) Reach(i);
    return entries_[static_cast<size_t>(i)];
  }
  int32_t operator()(int i) const { return i < reached_ ? entries_[static_cast<size_t>(i)] : 0; }
  bool ShortEnd(int i) const { return (shortEnds_[static_cast<size_t>(i) / 8] >> (i % 8)) & 1; }
  void SetShortEnd(int i) {
    shortEnds_[static_cast<size_t>(i) / 8] =
        static_cast<uint8_t>(shortEnds_[static_cast<size_t>(i) / 8] | 1 << (i % 8));
  }
  void ClearShortEnds() { shortEnds_.fill(0); }
  void Clear() {
    reached_ = 0;
    ClearShortEnds();
  }
  // Entries 0 to count - 1 in place, to be filled at once (one read of their bytes) and then
  // set; nullptr where the table lies outside the program's memory.
  int32_t* Storage(int count) {
    reached_ = std::max(reached_, std::min(count, kMaxLines + 1));
    return entries_.data();
  }

 private:
  void Reach(int i) {
    const int last = std::min(i, static_cast<int>(kMaxLines));
    std::fill(entries_.begin() + reached_, entries_.begin() + last + 1, 0);
    reached_ = last + 1;
  }
  std::array<int32_t, kMaxLines + 1> entries_;  // below reached_ only
  std::array<uint8_t, kMaxLines / 8 + 1> shortEnds_{};  // bit i % 8 of byte i / 8: line i
  int reached_ = 0;
};
#endif

// The slice of the document file that the screen is drawn from.
struct ReadWindow {
  int32_t windowFirst = 0;  // file position of the first byte held; 0 when empty
  int32_t windowLast = 0;   // windowFirst + requested size - 1; 0 when empty
  std::string windowBytes;
};

struct ColorPair {
  int16_t fg = 0;
  int16_t bg = 0;
};

struct ColorScheme {
  ColorPair textColors{15, 0};
  ColorPair barColors{15, 1};
  ColorPair markColors{15, 7};
  ColorPair foundColors{14, 3};
  int16_t textAttr = 15;
  int16_t barAttr = 31;
  int16_t markAttr = 127;
  int16_t foundAttr = 62;
};

struct PrinterSettings {
  std::string port = "LPT1:";
  std::string INITT;
  std::string INITW;
  std::string AFTERF = "\x0c";
  std::string AFTERP = "\x0c";
};

// The four configuration slots as stored, markers included (see program/slot_fields.h).
struct StoredSlots {
  std::string name;
  std::string title;
  std::string date;
  std::string defaults;
};

struct FileList;

// Where a listed file's text begins and ends (byte offsets from 0; an end of -1: the file's
// end), and how its bytes are read: one entry a list entry, kept by a host that shows a file
// of more than 16,000 lines as consecutive parts, each its own entry.
struct ListedText {
  int64_t start = 0;
  int64_t end = -1;
  bool utf8 = false;
  bool shaped = false;  // the file was scanned for its parts
};

struct Program {
  explicit Program(Machine& platform) : machine(platform) {}

  Machine& machine;
  ViewState view;
  LineTable lineTable;
  ReadWindow window;
  ColorScheme colors;
  PrinterSettings printer;
  StoredSlots slots;

  // Fixed screen texts, built at start-up.
  std::string messageTemplate;
  std::string topBar;
  std::string statusTemplate;
  std::string rulerTemplate;
  std::string rulerLine;

  // Slot values.
  std::string programName;
  std::string documentTitle;
  std::string documentDate;

  // Options (command line and defaults slot).
  bool monoRequested = false;
  bool skipSettingsFile = false;
  std::string listFileName;
  std::string fileSpec;
  // A file viewer's command-line words that name existing files, each followed by a NUL
  // (a host's; see LoadConfiguration).
  std::string fileWords;

  std::string searchText;  // upper-cased; empty before the first search
  std::string logoString;  // empty unless a logo was loaded

  int documentFile = 0;  // handle of file 1: the executable holding the document, or a named file
  std::string keyText;   // the raw string of the key the command loop dispatches
  // A named file viewed as file 1 (empty for the attached document), and the position where
  // its text ends: its first Ctrl-Z, or one past its last byte (0 for the attached document,
  // whose text runs to the end of file 1).
  std::string documentPath;
  int32_t textEnd = 0;
  // A named file shown through a converted copy: file 1 is then the copy, sourceFile the
  // file itself, and sourceStarts[i] the position in it of line i (1 to lineCount), with
  // sourceStarts[lineCount + 1] where its text ends. copySource, set with the copy, gives
  // the file's own bytes of lines first to last (their first position, the position after
  // them) and returns sourceFile, so that a copy of lines writes them; null when file 1 is the
  // file itself.
  int sourceFile = 0;
  std::vector<int32_t> sourceStarts;
  int (*copySource)(const Program& p, int16_t first, int16_t last, int32_t& start,
                    int32_t& after) = nullptr;
  // How this platform shows a named file through a converted copy, replacing file 1 and its
  // table (false: refused, a line too long); null where there is none (the DOS build, which
  // shows a file as it is).
  bool (*convertedCopy)(Program& p) = nullptr;
  // File 1 is UTF-8 text: its copy converts it to code page 437 (a host's).
  bool utf8Text = false;
  // How this platform opens entry index of the list as file 1 where it does more than
  // OpenNamedFile (the host: UTF-8 text, files of more than 16,000 lines as parts, standard
  // input). It may add entries to the list (documentCount follows it), and returns the entry
  // it opened with its name in shown, its title in documentTitle; null where OpenNamedFile
  // is all (DOS).
  int16_t (*openListedFile)(Program& p, FileList& list, int16_t index, const char*& shown) =
      nullptr;
  // The first file entered starts at its last part (a host's option).
  bool startAtLastPart = false;
  std::vector<ListedText> listedTexts;  // entry index, from 1
};

}  // namespace kivo
