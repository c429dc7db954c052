// The terminal writer. The shadow holds what the terminal shows; each update scrolls the
// region when the frame is the shown one moved, then writes the cells that differ, bridging
// short gaps where rewriting is cheaper than a move, and erases blank row ends. The pen is
// the last pen sent and changes only by the part that differs.
#include "platform/host/host_screen_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kivo {

namespace {

// What a pen asks of the terminal.
struct Look {
  int fg = -1, bg = -1;  // colour indexes; -1: the terminal's own
  bool bold = false, blink = false, reverse = false;
};

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kEraseRun = 8;   // blanks at a row's end worth an erase
constexpr int kBridgeMax = 8;  // unchanged cells that may be rewritten instead of moved over

Look LookOf(const TerminalCaps& caps, int pen) {
  Look look;
  if (pen < 0 || pen == kDefaultPen) return look;
  int fg = pen & 15, bg = (pen >> 4) & 7;
  if (caps.colors >= 16) {
    look.fg = kAnsiOfPc[fg & 7] + (fg & 8);
    look.bg = kAnsiOfPc[bg];
  } else if (caps.colors >= 8) {
    look.fg = kAnsiOfPc[fg & 7];
    look.bg = kAnsiOfPc[bg];
    look.bold = (fg & 8) != 0;
  } else {
    look.reverse = bg != 0;
    look.bold = (fg & 8) != 0;
  }
  look.blink = (pen & 0x80) != 0 && !caps.blink.empty();
  look.bold = look.bold && !caps.bold.empty();
  look.reverse = look.reverse && !caps.rev.empty();
  return look;
}

// Adjacent "ESC [ params m" sequences become one: "\e[37m\e[44m" is "\e[37;44m".
std::string MergeSgr(const std::string& s) {
  std::string out;
  std::string params;
  bool open = false;
  auto close = [&] {
    if (open) {
      out += "\x1b[";
      out += params;
      out += 'm';
      open = false;
      params.clear();
    }
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j < s.size() && s[j] == 'm') {
        std::string p = s.substr(i + 2, j - i - 2);
        if (p.empty()) p = "0";
        if (open) params += ';';
        params += p;
        open = true;
        i = j + 1;
        continue;
      }
    }
    close();
    out += s[i++];
  }
  close();
  return out;
}

// A row's cells hashed whole: two cells are equal exactly when their eight bytes are.
static_assert(sizeof(TermCell) == 8, "a cell is its eight bytes, without padding");

uint64_t RowHash(const TermCell* cells, int count) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < count; ++i) {
    uint64_t v;
    std::memcpy(&v, &cells[i], sizeof v);
    h = (h ^ v) * 1099511628211ull;
    h ^= h >> 29;
  }
  return h;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

ScreenWriter::ScreenWriter(const TerminalCaps& caps) : caps_(caps) {
  if (caps_.height > 0) termRows_ = caps_.height;
  if (caps_.width > 0) termCols_ = caps_.width;
}

const std::string& ScreenWriter::Expand(const std::string& cap, int first, int second) const {
  const size_t which = (reinterpret_cast<uintptr_t>(&cap) - reinterpret_cast<uintptr_t>(&caps_)) /
                       sizeof(std::string);
  Expansion& e =
      expansions_[(which * 31 + static_cast<size_t>(first) * 131 + static_cast<size_t>(second)) %
                  kExpansions];
  if (e.cap != &cap || e.first != first || e.second != second) {
    e.cap = &cap;
    e.first = first;
    e.second = second;
    e.text = ExpandCap(cap, first, second);
  }
  return e.text;
}

void ScreenWriter::SetTerminalSize(int rows, int cols) {
  termRows_ = std::max(rows, 1);
  termCols_ = std::max(cols, 1);
  Invalidate();
}

void ScreenWriter::Invalidate() {
  cleared_ = false;
  cursorRow_ = cursorColumn_ = -1;
  pen_ = -1;
  regionTop_ = regionBottom_ = -1;
  cursorVisible_ = -1;
}

std::string ScreenWriter::PenChange(int from, uint16_t to) const {
  if (from == to) return "";
  Look want = LookOf(caps_, to);
  Look have = LookOf(caps_, from);
  bool reset = from < 0 || (have.bold && !want.bold) || (have.blink && !want.blink) ||
               (have.reverse && !want.reverse) || (have.fg >= 0 && want.fg < 0) ||
               (have.bg >= 0 && want.bg < 0);
  std::string s;
  if (reset) {
    s += caps_.sgr0;
    have = Look{};
  }
  if (want.fg >= 0 && want.fg != have.fg) s += Expand(caps_.setaf, want.fg);
  if (want.bg >= 0 && want.bg != have.bg) s += Expand(caps_.setab, want.bg);
  if (want.bold && !have.bold) s += caps_.bold;
  if (want.blink && !have.blink) s += caps_.blink;
  if (want.reverse && !have.reverse) s += caps_.rev;
  return MergeSgr(s);
}

void ScreenWriter::SetPen(uint16_t pen, std::string& out) {
  if (pen_ == pen) return;
  // A reset may also leave the line-drawing set (sgr0 often holds ESC ( B): leave it first,
  // the next line-drawing cell enters it again.
  if (lineDrawing_) {
    out += caps_.rmacs;
    lineDrawing_ = false;
  }
  out += PenChange(pen_, pen);
  pen_ = pen;
}

std::string ScreenWriter::MoveString(int row, int column) const {
  bool known = cursorRow_ > 0 && cursorColumn_ > 0;
  if (known && row == cursorRow_ && column == cursorColumn_) return "";
  std::string best = Expand(caps_.cup, row - 1, column - 1);
  auto consider = [&best](std::string s, bool valid) {
    if (valid && s.size() < best.size()) best = std::move(s);
  };
  if (row == 1 && column == 1 && !caps_.home.empty()) consider(caps_.home, true);
  if (!known) return best;

  // Within a row, from column `from`.
  auto horizontal = [&](int from, int to, bool& ok) {
    ok = true;
    if (from == to) return std::string();
    std::string h;
    bool have = false;
    auto take = [&](std::string s, bool valid) {
      if (valid && (!have || s.size() < h.size())) {
        h = std::move(s);
        have = true;
      }
    };
    take(Expand(caps_.hpa, to - 1), !caps_.hpa.empty());
    int n = to - from;
    if (n > 0) {
      take(Expand(caps_.cuf, n), !caps_.cuf.empty());
      take(Repeat(caps_.cuf1, n), !caps_.cuf1.empty() && n <= 4);
    } else {
      take(Expand(caps_.cub, -n), !caps_.cub.empty());
      take(Repeat(caps_.cub1, -n), !caps_.cub1.empty() && -n <= 4);
    }
    if (!caps_.cr.empty()) {
      if (to == 1)
        take(caps_.cr, true);
      else if (!caps_.cuf.empty())
        take(caps_.cr + Expand(caps_.cuf, to - 1), true);
    }
    ok = have;
    return h;
  };
  bool ok = false;
  if (row == cursorRow_) {
    std::string h = horizontal(cursorColumn_, column, ok);
    consider(h, ok);
    return best;
  }
  // Relative vertical moves stop at the region's edges (and a line feed at its bottom
  // scrolls), so they are used only where both rows lie on one side of an edge.
  auto zone = [this](int r) { return r < regionTop_ ? 0 : r <= regionBottom_ ? 1 : 2; };
  bool sameZone = regionTop_ > 0 && zone(row) == zone(cursorRow_);
  std::string h = horizontal(cursorColumn_, column, ok);
  if (ok) {
    int n = row - cursorRow_;
    if (sameZone && n > 0) {
      consider(Expand(caps_.cud, n) + h, !caps_.cud.empty());
      // A line feed scrolls only at the region's bottom or the last row, which a move
      // within one zone never leaves from.
      consider(Repeat(caps_.cud1, n) + h, !caps_.cud1.empty() && n <= 4);
    }
    if (sameZone && n < 0) {
      consider(Expand(caps_.cuu, -n) + h, !caps_.cuu.empty());
      consider(Repeat(caps_.cuu1, -n) + h, !caps_.cuu1.empty() && -n <= 4);
    }
    consider(Expand(caps_.vpa, row - 1) + h, !caps_.vpa.empty());
  }
  // CR LF to the start of the next row, where a line feed does not scroll.
  if (column == 1 && row == cursorRow_ + 1 && sameZone && cursorRow_ != regionBottom_ &&
      cursorRow_ != termRows_ && !caps_.cr.empty())
    consider(caps_.cr + "\n", true);
  return best;
}

void ScreenWriter::MoveTo(int row, int column, std::string& out) {
  out += MoveString(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenWriter::SetRegion(int top, int bottom, std::string& out) {
  if (caps_.csr.empty()) {
    regionTop_ = 1;
    regionBottom_ = termRows_;
    return;
  }
  if (top == regionTop_ && bottom == regionBottom_) return;
  out += Expand(caps_.csr, top - 1, bottom - 1);
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorRow_ = cursorColumn_ = -1;  // most terminals home the cursor
}

void ScreenWriter::PutCell(int row, int column, const TermCell& cell, std::string& out) {
  shown_[row - 1][column - 1] = cell;
  // Without a delayed wrap the bottom right cell would scroll the screen: it stays unwritten.
  if (caps_.am && !caps_.xenl && row == termRows_ && column == termCols_) return;
  MoveTo(row, column, out);
  SetPen(cell.pen, out);
  if (cell.lineDrawing != lineDrawing_) {
    out += cell.lineDrawing ? caps_.smacs : caps_.rmacs;
    lineDrawing_ = cell.lineDrawing;
  }
  if (cell.lineDrawing) {
    char mapped = caps_.acs[static_cast<unsigned char>(cell.bytes[0]) & 127];
    out += mapped != 0 ? mapped : cell.bytes[0];
  } else {
    out.append(cell.bytes, cell.length);
  }
  // The last column leaves the cursor waiting to wrap: the next write places it afresh.
  if (column >= termCols_)
    cursorRow_ = cursorColumn_ = -1;
  else
    ++cursorColumn_;
}

void ScreenWriter::WriteRow(const Frame& frame, int row, std::string& out) {
  const int width = frame.cols;
  const TermCell* want = frame.cells[row - 1];
  TermCell* have = shown_[row - 1];
  bool known = rowKnown_[row - 1];

  // A run of blanks in one pen at the row's end may go by one erase.
  int eraseFrom = width + 1;
  const TermCell& last = want[width - 1];
  bool canErase =
      (caps_.bce || last.pen == kDefaultPen) &&
      ((width == termCols_ && !caps_.el.empty()) || (width < termCols_ && !caps_.ech.empty()));
  if (canErase && last.Blank()) {
    int j = width;
    while (j > 1 && want[j - 2].Blank() && want[j - 2].pen == last.pen) --j;
    int differing = 0;
    for (int c = j; c <= width; ++c)
      if (!known || !(want[c - 1] == have[c - 1])) ++differing;
    if (width - j + 1 >= kEraseRun && differing >= kEraseRun / 2) eraseFrom = j;
  }

  for (int c = 1; c < eraseFrom; ++c) {
    if (known && want[c - 1] == have[c - 1]) continue;
    // Rewriting the unchanged cells since the cursor may be cheaper than moving over them.
    if (known && cursorRow_ == row && cursorColumn_ > 0 && cursorColumn_ < c &&
        c - cursorColumn_ <= kBridgeMax) {
      size_t bridge = 0;
      int pen = pen_;
      bool lineDrawing = lineDrawing_;
      for (int k = cursorColumn_; k < c; ++k) {
        const TermCell& cell = want[k - 1];
        bridge += PenChange(pen, cell.pen).size() + cell.length;
        if (cell.lineDrawing != lineDrawing)
          bridge += (cell.lineDrawing ? caps_.smacs : caps_.rmacs).size();
        pen = cell.pen;
        lineDrawing = cell.lineDrawing;
      }
      if (bridge <= MoveString(row, c).size())
        for (int k = cursorColumn_; k < c; ++k) PutCell(row, k, want[k - 1], out);
    }
    PutCell(row, c, want[c - 1], out);
  }
  if (eraseFrom <= width) {
    MoveTo(row, eraseFrom, out);
    SetPen(last.pen, out);
    if (width == termCols_)
      out += caps_.el;
    else
      out += Expand(caps_.ech, width - eraseFrom + 1);
    for (int c = eraseFrom; c <= width; ++c) {
      have[c - 1] = TermCell{};
      have[c - 1].pen = caps_.bce ? last.pen : kDefaultPen;
    }
  }
  rowKnown_[row - 1] = true;
}

void ScreenWriter::EraseShadow(int top, int bottom, uint16_t pen) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      shown_[r - 1][c] = TermCell{};
      shown_[r - 1][c].pen = pen;
    }
    rowKnown_[r - 1] = true;
  }
}

void ScreenWriter::ScrollIfMoved(const Frame& frame, std::string& out) {
  const int top = frame.regionTop, bottom = frame.regionBottom;
  if (top < 1 || bottom > frame.rows || bottom - top + 1 < 3) return;
  if (top != regionTop_ || bottom != regionBottom_ || caps_.csr.empty()) return;
  const int n = bottom - top + 1;
  const int width = frame.cols;
  uint64_t want[kMaxRows], have[kMaxRows];
  for (int r = top; r <= bottom; ++r) {
    if (!rowKnown_[r - 1]) return;
    want[r - 1] = RowHash(frame.cells[r - 1], width);
    have[r - 1] = RowHash(shown_[r - 1], width);
  }
  int base = 0;
  for (int r = top; r <= bottom; ++r) base += want[r - 1] == have[r - 1];
  bool canUp = !caps_.indn.empty() || !caps_.ind.empty();
  bool canDown = !caps_.rin.empty() || !caps_.ri.empty();
  int best = base, bestK = 0;
  for (int k = 1; k <= n - 2; ++k) {
    int up = 0, down = 0;
    for (int r = top; r + k <= bottom; ++r) {
      up += want[r - 1] == have[r + k - 1];
      down += want[r + k - 1] == have[r - 1];
    }
    if (canUp && up > best) {
      best = up;
      bestK = k;
    }
    if (canDown && down > best) {
      best = down;
      bestK = -k;
    }
  }
  if (bestK == 0 || best - base < 2) return;

  // The rows that come in are erased with the pen's background (bce); take the background
  // of the new rows' ends, so that blank ends need nothing more.
  int k = std::abs(bestK);
  int incoming = bestK > 0 ? bottom : top;
  uint16_t erasePen = width == termCols_ ? frame.At(incoming, width).pen : kDefaultPen;
  if (caps_.bce) SetPen(erasePen, out);
  uint16_t shadowPen = caps_.bce ? static_cast<uint16_t>(pen_) : kDefaultPen;
  // The count forms scroll wherever the cursor is; the one-line forms need it at the edge.
  auto byLines = [&](int edge, const std::string& one, const std::string& counted) {
    int column = cursorRow_ > 0 && cursorColumn_ > 0 ? cursorColumn_ : 1;
    std::string lines = one.empty() ? std::string() : MoveString(edge, column) + Repeat(one, k);
    std::string count = Expand(counted, k);
    if (!count.empty() && (lines.empty() || count.size() <= lines.size())) {
      out += count;
    } else {
      MoveTo(edge, column, out);
      out += Repeat(one, k);
    }
  };
  if (bestK > 0) {
    byLines(bottom, caps_.ind, caps_.indn);
    for (int r = top; r + k <= bottom; ++r)
      std::memcpy(shown_[r - 1], shown_[r + k - 1], sizeof shown_[0]);
    EraseShadow(bottom - k + 1, bottom, shadowPen);
  } else {
    byLines(top, caps_.ri, caps_.rin);
    for (int r = bottom; r - k >= top; --r)
      std::memcpy(shown_[r - 1], shown_[r - k - 1], sizeof shown_[0]);
    EraseShadow(top, top + k - 1, shadowPen);
  }
}

void ScreenWriter::Update(const Frame& frame, std::string& out) {
  int top = frame.regionTop > 0 ? frame.regionTop : 1;
  int bottom = frame.regionTop > 0 ? frame.regionBottom : termRows_;
  if (!cleared_) {
    if (lineDrawing_) out += caps_.rmacs;
    lineDrawing_ = false;
    out += caps_.sgr0;
    pen_ = kDefaultPen;
    SetRegion(top, bottom, out);
    if (!caps_.clear.empty()) {
      out += caps_.clear;
      EraseShadow(1, std::min(termRows_, kMaxRows), kDefaultPen);
      cursorRow_ = cursorColumn_ = 1;
    } else {
      for (int r = 0; r < kMaxRows; ++r) rowKnown_[r] = false;
    }
    cleared_ = true;
  }
  SetRegion(top, bottom, out);
  ScrollIfMoved(frame, out);
  for (int row = 1; row <= frame.rows && row <= termRows_; ++row) WriteRow(frame, row, out);
  if (frame.cursorRow > 0) {
    MoveTo(frame.cursorRow, frame.cursorColumn, out);
    if (cursorVisible_ != 1) out += caps_.cnorm;
    cursorVisible_ = 1;
  } else {
    if (cursorVisible_ != 0) out += caps_.civis;
    cursorVisible_ = 0;
  }
}

void ScreenWriter::Leave(std::string& out, int row, int column, bool clearRow) {
  if (lineDrawing_) out += caps_.rmacs;
  lineDrawing_ = false;
  AppendLeave(caps_, termRows_, row, column, clearRow, out);
  Invalidate();
}

void ScreenWriter::AppendLeave(const TerminalCaps& caps, int termRows, int row, int column,
                               bool clearRow, std::string& out) {
  if (!caps.csr.empty()) out += ExpandCap(caps.csr, 0, termRows - 1);
  out += caps.op;
  out += caps.sgr0;
  out += caps.cnorm;
  out += ExpandCap(caps.cup, row - 1, column - 1);
  if (clearRow) out += caps.el;
}

}  // namespace kivo
