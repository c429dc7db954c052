// Marking whole lines: Alt-M moves the start of the range to the top line shown, Alt-B its
// end to the bottom line shown, Alt-U removes it. While marked, 1 <= markFirst <= markLast.
#include "commands/marking.h"

#include <algorithm>
#include <utility>

namespace kivo {

void MarkTopLine(Program& p) {
  ViewState& v = p.view;
  int16_t n = v.topLine;
  if (v.markFirst == 0) {
    v.markFirst = n;
    v.markLast = n;
  } else {
    v.markFirst = n;
    if (v.markFirst > v.markLast) std::swap(v.markFirst, v.markLast);
  }
}

void MarkBottomLine(Program& p) {
  ViewState& v = p.view;
  int16_t n = static_cast<int16_t>(std::min<int>(v.topLine + v.pageLines + 2, v.lineCount));
  if (v.markFirst == 0) {
    v.markFirst = n;
    v.markLast = n;
  } else {
    v.markLast = n;
    if (v.markLast < v.markFirst) std::swap(v.markFirst, v.markLast);
  }
}

void UnmarkLines(Program& p) {
  p.view.markFirst = 0;
  p.view.markLast = 0;
}

}  // namespace kivo
