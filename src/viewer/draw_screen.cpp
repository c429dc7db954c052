// Screen composition: row 1 (top bar or ruler), the document rows from topLine, marks and
// the search match, and the status line. Every change of view ends in a full redraw here.
#include "viewer/draw_screen.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "program/line_geometry.h"
#include "viewer/ruler.h"
#include "viewer/view_document.h"

namespace kivo {

namespace {

// What a row shows of line i: count characters from column `from` (at most what the line
// has), taken from the read-ahead window when they lie in it.
struct Slice {
  int32_t from = 0;
  int32_t count = 0;
};

// The bytes of rows that run past the read-ahead window: what those rows show, read as the
// rows go down, a read holding as many of the next such rows as fit in kFarBytes. So a
// document of long lines costs a drawing a few small reads, never a second window.
constexpr int64_t kFarBytes = kMaxRows * kColumns;
struct FarBytes {
  int64_t first = 0;  // file position of bytes[0]
  std::string bytes;
};

struct ShownLine {
  std::string_view windowText;  // the line's bytes in the window, cut where the window ends
  int32_t length = 0;
  Slice shown;
  Slice match;  // count 0: no match on this row
};

Slice Clip(Slice s, int32_t lineLength) {
  if (s.from < 1 || s.from > lineLength || s.count <= 0) return {};
  s.count = std::min(s.count, lineLength - s.from + 1);
  return s;
}

bool InWindow(const ShownLine& line, Slice s) {
  return static_cast<int64_t>(s.from) - 1 + s.count <= static_cast<int64_t>(line.windowText.size());
}

// The file position of column `column` of line i.
int64_t ColumnPosition(const Program& p, int i, int32_t column) {
  return LineStart(p, i) - 1 + column;
}

// The characters of slice s of the line on row k: from the window when they lie in it, else
// from far, which is read again from the slice's first byte when it does not hold them.
std::string_view TakeSlice(Program& p, const ShownLine* lines, int k, int count, Slice s,
                           FarBytes& far) {
  const ShownLine& line = lines[k];
  if (s.count == 0) return {};
  if (InWindow(line, s))
    return line.windowText.substr(static_cast<size_t>(s.from - 1), static_cast<size_t>(s.count));
  const int topLine = p.view.topLine;
  const int64_t from = ColumnPosition(p, topLine + k, s.from);
  if (from < far.first || from + s.count > far.first + static_cast<int64_t>(far.bytes.size())) {
    if (from < 1 || from > INT32_MAX) return {};
    // Up to the end of the last row below whose shown part still fits in the same read.
    int64_t last = from + s.count - 1;
    for (int j = k + 1; j < count; ++j) {
      if (lines[j].shown.count == 0 || InWindow(lines[j], lines[j].shown)) continue;
      const int64_t end =
          ColumnPosition(p, topLine + j, lines[j].shown.from) + lines[j].shown.count;
      if (end - from > kFarBytes) break;
      last = std::max(last, end - 1);  // a crafted table may run backwards
    }
    far.first = from;
    far.bytes.resize(static_cast<size_t>(last - from + 1));
    const int32_t got =
        p.machine.dos.ReadAt(p.documentFile, static_cast<int32_t>(from), far.bytes.data(),
                             static_cast<int32_t>(far.bytes.size()));
    far.bytes.resize(static_cast<size_t>(std::max(got, 0)));
  }
  const auto at = static_cast<size_t>(from - far.first);
  return std::string_view(far.bytes).substr(std::min(at, far.bytes.size()),
                                            static_cast<size_t>(s.count));
}

// The status line in its 80 columns. A number too wide for its field is printed whole after
// a "%" and pushes the rest right; the room is taken from the trailing "=" characters first,
// then from the end of the title field, so that no digit is ever cut off.
std::string StatusLine(const Program& p) {
  const ViewState& v = p.view;
  std::string status = FormatTemplate(p.statusTemplate, {p.documentTitle, p.documentDate, v.topLine,
                                                         v.lineCount, v.leftColumn, v.longestLine});
  // The title field, as the template places it: from its opening backslash to one past its
  // closing one.
  constexpr size_t kTitleStart = kStatusTemplate.find('\\');
  constexpr size_t kTitleEnd = kStatusTemplate.find('\\', kTitleStart + 1) + 1;
  constexpr size_t kTitleWidth = kTitleEnd - kTitleStart;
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
  ShownLine lines[kMaxRows];
  int count = 0;
  for (int i = v.topLine; i <= lastLine && count < kMaxRows; ++i, ++count) {
    ShownLine& line = lines[count];
    line.length = static_cast<int32_t>(std::clamp<int64_t>(LineLength(p, i), 0, INT32_MAX));
    line.windowText = LineFromWindow(p, i, q);
    line.shown = Clip({v.leftColumn, kColumns}, line.length);
    if (i == v.foundLine && v.leftColumn <= v.foundColumn && v.foundColumn <= v.leftColumn + 79) {
      int32_t fits = kColumns - (v.foundColumn - v.leftColumn);
      line.match =
          Clip({v.foundColumn, std::min<int32_t>(static_cast<int32_t>(p.searchText.size()), fits)},
               line.length);
    }
  }
  // Lines longer than what the window holds of them are still shown, from further reads.
  FarBytes far;

  bool marked = v.markFirst != 0;
  for (int k = 0; k < count; ++k) {
    int i = v.topLine + k;
    int row = k + 2;
    int16_t attr = (marked && v.markFirst <= i && i <= v.markLast) ? c.markAttr : c.textAttr;
    WriteCells(m, TakeSlice(p, lines, k, count, lines[k].shown, far), row, 1, attr, 0, 1);
    if (lines[k].match.count > 0)
      WriteCells(m, TakeSlice(p, lines, k, count, lines[k].match, far), row,
                 v.foundColumn - v.leftColumn + 1, c.foundAttr, 0, 1);
  }
}

}  // namespace kivo
