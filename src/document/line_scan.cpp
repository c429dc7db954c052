// Scanning a file for its line ends. Entry i is the position of the first byte that ends line
// i (the CR of CR LF, or a single LF or CR), and a line with a 1-byte end is marked, so that
// the line geometry puts every line's first byte and length where they are.
#include "document/line_scan.h"

#include <string>

namespace kivo {

namespace {

constexpr int32_t kScanBytes = 6000;
constexpr int32_t kLongestLine = 32767;
constexpr char kCtrlZ = 26;

}  // namespace

LineScan ScanLineTable(Program& p) {
  Dos& dos = p.machine.dos;
  LineTable& table = p.lineTable;
  LineScan scan;
  table.ClearShortEnds();
  table(0) = -1;
  p.view.documentBase = 0;

  std::string& chunk = p.window.windowBytes;  // the window is emptied before it is next read
  chunk.resize(kScanBytes);

  int16_t lines = 0;      // lines ended so far
  int32_t lineStart = 1;  // position of the first byte of the line being read
  int32_t longest = 0;
  bool crBefore = false;  // the byte before ended a line with a CR; an LF may follow
  int32_t position = 1;   // position of chunk[0]
  int32_t textEnd = 0;
  while (textEnd == 0) {
    const int32_t got = dos.ReadAt(p.documentFile, position, chunk.data(), kScanBytes);
    for (int32_t k = 0; k < got; ++k) {
      const char c = chunk[static_cast<size_t>(k)];
      const int32_t at = position + k;
      if (crBefore) {
        crBefore = false;
        if (c == '\n') {
          lineStart = at + 1;
          continue;
        }
        table.SetShortEnd(lines);  // the CR alone ended the line
        lineStart = at;
      }
      if (c == kCtrlZ) {
        textEnd = at;
        break;
      }
      // A byte of a line that would be the 16,001st.
      if (lines == kMaxLines) {
        scan.result = LineScan::kTooManyLines;
        return scan;
      }
      if (c == '\r' || c == '\n') {
        const int32_t length = at - lineStart;
        if (length > longest) longest = length;
        table(++lines) = at;
        if (c == '\r') {
          crBefore = true;
        } else {
          table.SetShortEnd(lines);
          lineStart = at + 1;
        }
      } else if (at - lineStart >= kLongestLine) {
        scan.result = LineScan::kLineTooLong;
        return scan;
      } else if (c == '\t') {
        scan.sawTab = true;
      }
    }
    if (textEnd == 0 && got < kScanBytes) textEnd = position + (got > 0 ? got : 0);
    position += kScanBytes;
  }
  if (crBefore) {
    table.SetShortEnd(lines);
    lineStart = textEnd;
  }
  // Text after the last line end, or an empty text: one more line, without a line end. Its
  // entry is where the text ends, and its mark makes a copy of it end there too.
  if (lineStart < textEnd || lines == 0) {
    const int32_t length = textEnd - lineStart;
    if (length > longest) longest = length;
    table(++lines) = textEnd;
    table.SetShortEnd(lines);
  }
  p.view.lineCount = lines;
  p.view.longestLine = longest;
  p.textEnd = textEnd;
  return scan;
}

}  // namespace kivo
