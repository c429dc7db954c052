// The file viewer's loop. Each file is opened and scanned when it is reached, so the list
// costs nothing until then; marks and the last match belong to one file, the search text
// carries over so that F3 searches on in the next.
#include "startup/file_viewer.h"

#include <algorithm>

#include "document/named_file.h"
#include "platform/console.h"
#include "startup/file_list.h"
#include "viewer/view_document.h"

namespace kivo {

namespace {

constexpr size_t kTitleWidth = 29;

// Writes n in decimal into the characters before end; returns where its first digit is.
char* DigitsBefore(char* end, uint16_t n) {
  do *--end = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  return end;
}

// "Reading file..." on the status row while the next file is opened and scanned.
void ShowReading(Program& p) {
  MoveCursor(p.machine, static_cast<int16_t>(p.view.pageLines + 5), 1);
  SetColors(p.machine, p.colors.barColors.fg, p.colors.barColors.bg);
  PrintFormatted(p.machine, p.messageTemplate, {"Reading file..."}, false);
}

}  // namespace

void FileTitle(std::string_view name, int16_t index, int16_t count, std::string& title) {
  // Written from its end backwards: " index/count", then as much of the name as fits.
  char text[kTitleWidth + 13];
  char* const end = text + sizeof text;
  char* at = end;
  if (count > 1) {
    at = DigitsBefore(at, static_cast<uint16_t>(count));
    *--at = '/';
    at = DigitsBefore(at, static_cast<uint16_t>(index));
    *--at = ' ';
  }
  const size_t kept = std::min(name.size(), kTitleWidth - static_cast<size_t>(end - at));
  at -= kept;
  std::copy_n(name.data(), kept, at);
  title.assign(at, static_cast<size_t>(end - at));
}

void ViewNamedFiles(Program& p) {
  Machine& m = p.machine;
  ViewState& v = p.view;
  FileList list;
  BuildFileList(p, list);
  v.documentCount = list.count;
  // The scan reads through the read-ahead window's buffer: taken at its full size once, it
  // leaves no hole in DOS's small heap that later reads would not fit.
  p.window.windowBytes.reserve(static_cast<size_t>(WindowSize(p)));
  int16_t startLine = v.startLine;  // for the first file shown
  for (int16_t index = 1; index >= 1 && index <= list.count;) {
    const char* shown = nullptr;
    p.documentPath = FileAt(list, index, shown);
    // The start-up line says it for the first file; the status row says it for the others.
    if (v.documentIndex != 0 && !m.display.TextOnly()) ShowReading(p);
    if (p.openListedFile == nullptr) {
      OpenNamedFile(p);
      FileTitle(shown, index, list.count, p.documentTitle);
    } else {
      index = p.openListedFile(p, list, index, shown);  // and its title
    }
    v.documentIndex = index;
    v.markFirst = 0;
    v.markLast = 0;
    v.foundLine = 0;
    v.foundPosition = 0;
    int16_t result = ViewDocument(p, startLine);
    if (m.display.TextOnly()) result = 1;  // every file's text, in turn
    if (result == 0) break;
    startLine = 1;
    index = static_cast<int16_t>(index + result);
  }
  p.documentPath.clear();
  p.textEnd = 0;
}

}  // namespace kivo
