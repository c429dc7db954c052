// Screen composition: row 1 (top bar or ruler), the document rows from topLine, marks and
// the search match, and the status line. Every change of view ends in a full redraw here.
#include "viewer/draw_screen.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "viewer/ruler.h"
#include "viewer/view_document.h"

namespace kivo {

namespace {

// Up to count characters of line i from column `from`: from the window when they lie in it,
// otherwise (a line longer than the window) read straight from the file.
std::string LineSlice(Program& p, int i, std::string_view windowText, int32_t lineLength,
                      int32_t from, int32_t count) {
  if (from > lineLength || count <= 0) return {};
  int32_t n = std::min(count, lineLength - from + 1);
  if (static_cast<int64_t>(from) - 1 + n <= static_cast<int64_t>(windowText.size()))
    return std::string(windowText.substr(static_cast<size_t>(from - 1), static_cast<size_t>(n)));
  std::string bytes(static_cast<size_t>(n), '\0');
  int64_t position = static_cast<int64_t>(p.lineTable(i - 1)) + 1 + from;
  if (position < 1 || position > INT32_MAX) return {};
  int32_t got =
      p.machine.dos.ReadAt(p.documentFile, static_cast<int32_t>(position), bytes.data(), n);
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  return bytes;
}

// The status line in its 80 columns. A number too wide for its field is printed whole after
// a "%" and pushes the rest right; the room is taken from the trailing "=" characters first,
// then from the end of the title field, so that no digit is ever cut off.
std::string StatusLine(const Program& p) {
  const ViewState& v = p.view;
  std::string status = FormatTemplate(p.statusTemplate, {p.documentTitle, p.documentDate, v.topLine,
                                                         v.lineCount, v.leftColumn, v.longestLine});
  constexpr size_t kTitleEnd = 31;  // the title field is columns 3 to 31
  constexpr size_t kTitleWidth = 29;
  size_t excess = status.size() > kColumns ? status.size() - kColumns : 0;
  while (excess > 0 && status.back() == '=') {
    status.pop_back();
    --excess;
  }
  size_t fromTitle = std::min(excess, kTitleWidth);
  if (fromTitle > 0 && status.size() >= kTitleEnd) status.erase(kTitleEnd - fromTitle, fromTitle);
  if (status.size() > kColumns) status.resize(kColumns);  // never wraps or scrolls
  return status;
}

}  // namespace

void DrawScreen(Program& p) {
  Machine& m = p.machine;
  ViewState& v = p.view;
  ColorScheme& c = p.colors;

  ClearScreen(m);
  SetColors(m, c.barColors.fg, c.barColors.bg);
  if (v.rulerOn == 0) {
    MoveCursor(m, 1, 1);
    PrintText(m, p.topBar, false);
  } else {
    if (v.rulerColumn != v.leftColumn) BuildRulerLine(p);
    WriteCells(m, p.rulerLine, 1, 1, c.barAttr, 0, 1);
  }

  MoveCursor(m, v.pageLines + 5, 1);
  PrintText(m, StatusLine(p), false);

  if (v.mousePresent != 0 && v.rulerOn == 0) {
    int16_t row = 0, column = 0;
    m.mouse.Show();
    m.mouse.GetPosition(row, column);
    m.mouse.SetPosition(row, column);
  }
  SetColors(m, c.textColors.fg, c.textColors.bg);

  int32_t q = WindowLookup(p);
  int lastLine = std::min<int>(v.topLine + v.pageLines + 2, v.lineCount);
  bool marked = v.markFirst != 0;
  for (int i = v.topLine; i <= lastLine; ++i) {
    int row = i - v.topLine + 2;
    int32_t length = static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(p.lineTable(i)) - p.lineTable(i - 1) - 2, 0, INT32_MAX));
    std::string_view text = LineFromWindow(p, i, q);
    std::string shown = LineSlice(p, i, text, length, v.leftColumn, kColumns);
    int16_t attr = (marked && v.markFirst <= i && i <= v.markLast) ? c.markAttr : c.textAttr;
    WriteCells(m, shown, row, 1, attr, 0, 1);
    if (i == v.foundLine && v.leftColumn <= v.foundColumn && v.foundColumn <= v.leftColumn + 79) {
      int32_t fits = kColumns - (v.foundColumn - v.leftColumn);
      int32_t count = std::min<int32_t>(static_cast<int32_t>(p.searchText.size()), fits);
      std::string match = LineSlice(p, i, text, length, v.foundColumn, count);
      WriteCells(m, match, row, v.foundColumn - v.leftColumn + 1, c.foundAttr, 0, 1);
    }
  }
}

}  // namespace kivo
