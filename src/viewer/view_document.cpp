// The document view and the read-ahead window. The window holds at most 25,000 bytes of
// file 1 and is refilled only when the top line is not in it with a screen's allowance
// after it, so the window costs a drawing at most one read. Lines that run past the window
// cost the drawing at most one further read (see DrawScreen).
#include "viewer/view_document.h"

#include <algorithm>

#include "platform/console.h"
#include "program/line_geometry.h"
#include "viewer/command_loop.h"
#include "viewer/document_text.h"
#include "viewer/draw_screen.h"
#include "viewer/screen_height.h"

namespace kivo {

namespace {

constexpr int32_t kKeptBefore = 1000;
constexpr int32_t kStringSpaceReserve = 12000;
constexpr int32_t kLargestWindow = 25000;
constexpr int32_t kSmallestWindow = 6000;

}  // namespace

int16_t ViewDocument(Program& p, int16_t startLine) {
  ViewState& v = p.view;
  v.leftColumn = 1;
  v.topLine = startLine <= v.lineCount ? startLine : v.lineCount;
  if (v.topLine < 1) v.topLine = 1;
  SetColors(p.machine, p.colors.textColors.fg, p.colors.textColors.bg);
  p.window.windowFirst = 0;
  p.window.windowLast = 0;
  int16_t result = 0;
  if (p.machine.display.TextOnly()) {
    WriteDocumentText(p);  // no screen to view it on: the text goes out as plain lines
  } else {
    p.machine.display.EnterViewer();
    if (RefitScreen(p) != Refit::kLeft) {
      DrawScreen(p);
      result = CommandLoop(p);
    }
  }
  p.machine.dos.CloseAll();
  p.documentFile = 0;
  return result;
}

int32_t WindowSize(const Program& p) {
  return std::clamp(p.machine.freeStringSpace - kStringSpaceReserve, kSmallestWindow,
                    kLargestWindow);
}

int32_t WindowLookup(Program& p) {
  ReadWindow& w = p.window;
  int64_t position = LineStart(p, p.view.topLine);
  int32_t allowance = p.view.pageLines <= 20 ? 4000 : 5000;  // 25 rows or fewer
  if (position < w.windowFirst || position + allowance > w.windowLast) {
    w.windowBytes.clear();
    int64_t first = std::max<int64_t>(position - kKeptBefore, 1);
    first = std::min<int64_t>(first, INT32_MAX - kLargestWindow);
    w.windowFirst = static_cast<int32_t>(first);
    int32_t size = WindowSize(p);
    w.windowLast = w.windowFirst + size - 1;
    w.windowBytes.resize(static_cast<size_t>(size));
    int32_t got = p.machine.dos.ReadAt(p.documentFile, w.windowFirst, w.windowBytes.data(), size);
    w.windowBytes.resize(static_cast<size_t>(std::max(got, 0)));
  }
  int64_t q = position - w.windowFirst + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

std::string_view LineFromWindow(const Program& p, int i, int32_t& q) {
  int64_t length = LineLength(p, i);
  const std::string& bytes = p.window.windowBytes;
  std::string_view text;
  if (length > 0 && q >= 1 && q <= static_cast<int64_t>(bytes.size())) {
    size_t start = static_cast<size_t>(q - 1);
    text = std::string_view(bytes).substr(start, static_cast<size_t>(length));
  }
  int64_t next = static_cast<int64_t>(q) + std::max<int64_t>(length, 0) + LineEndBytes(p, i);
  q = static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
  return text;
}

}  // namespace kivo
