// The terminal writer. The shadow holds what the terminal shows; each update scrolls the
// region when the frame is the shown one moved, then writes the cells that differ, bridging
// short gaps where rewriting is cheaper than a move, and erases blank row ends. The pen is
// the last pen sent and changes only by the part that differs.
#include "platform/host/host_screen_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>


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

// A pen capability split once where its "ESC [ params m" sequences stand: each piece is
// either such a sequence's parameters (empty ones read as 0) or other bytes, as they are.
PenCode SplitPenCode(const std::string& s) {
  PenCode code;
  std::string bytes;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j < s.size() && s[j] == 'm') {
        if (!bytes.empty()) code.push_back({false, std::move(bytes)});
        bytes.clear();
        std::string p = s.substr(i + 2, j - i - 2);
        code.push_back({true, p.empty() ? "0" : p});
        i = j + 1;
        continue;
      }
    }
    bytes += s[i++];
  }
  if (!bytes.empty()) code.push_back({false, std::move(bytes)});
  return code;
}

// Pen codes appended one after another, adjacent SGR sequences sent as one: "\e[37m\e[44m"
// is "\e[37;44m".
class PenText {
 public:
  void Add(const PenCode& code) {
    for (const PenPiece& piece : code) {
      if (piece.sgr) {
        params_ += params_.empty() ? "" : ";";
        params_ += piece.text;
      } else {
        Close();
        text_ += piece.text;
      }
    }
  }
  std::string Take() {
    Close();
    return std::move(text_);
  }

 private:
  void Close() {
    if (params_.empty()) return;
    text_ += "\x1b[";
    text_ += params_;
    text_ += 'm';
    params_.clear();
  }
  std::string text_, params_;
};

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

// The expansion with a sole parameter 1 left to its default ("ESC [ 1 S" is "ESC [ S"), and
// a position ending in column 1 without it ("ESC [ 5 ; 1 H" is "ESC [ 5 H"): ECMA-48
// defaults, which every terminal that takes these control sequences knows.
void DropDefaultParameters(std::string& e) {
  if (e.size() < 4 || e[0] != '\x1b' || e[1] != '[') return;
  const char final = e.back();
  for (size_t k = 2; k + 1 < e.size(); ++k)
    if ((e[k] < '0' || e[k] > '9') && e[k] != ';') return;
  std::string_view params(e.data() + 2, e.size() - 3);
  if (final == 'H' || final == 'f') {
    if (params == "1;1" || params == "1") {
      e = std::string("\x1b[") + final;
    } else if (params.size() > 2 && params.substr(params.size() - 2) == ";1" &&
               params.find(';') == params.size() - 2) {
      e.erase(e.size() - 3, 2);
    }
    return;
  }
  if (params == "1" && std::string_view("ABCDEFGSTLMPX@`dZb").find(final) != std::string_view::npos)
    e.erase(2, 1);
}

void AppendRepeated(const std::string& s, int n, std::string& out) {
  for (int i = 0; i < n; ++i) out += s;
}

}  // namespace

ScreenWriter::ScreenWriter(const TerminalCaps& caps) : caps_(caps) {
  if (caps_.height > 0) termRows_ = caps_.height;
  if (caps_.width > 0) termCols_ = caps_.width;
  pens_.sgr0 = SplitPenCode(caps_.sgr0);
  pens_.bold = SplitPenCode(caps_.bold);
  pens_.blink = SplitPenCode(caps_.blink);
  pens_.reverse = SplitPenCode(caps_.rev);
  for (int n = 0; n < 16; ++n) pens_.fg[n] = SplitPenCode(Expand(Cap::kSetaf, n));
  for (int n = 0; n < 8; ++n) pens_.bg[n] = SplitPenCode(Expand(Cap::kSetab, n));
}

const std::string TerminalCaps::*const ScreenWriter::kCapField[] = {
    &TerminalCaps::cup,  &TerminalCaps::hpa, &TerminalCaps::vpa,   &TerminalCaps::cuf,
    &TerminalCaps::cub,  &TerminalCaps::cud, &TerminalCaps::cuu,   &TerminalCaps::csr,
    &TerminalCaps::indn, &TerminalCaps::rin, &TerminalCaps::ech,   &TerminalCaps::setaf,
    &TerminalCaps::setab};

const std::string& ScreenWriter::Expand(Cap cap, int first, int second) const {
  static_assert(std::size(kCapField) == static_cast<size_t>(Cap::kCount));
  const auto which = static_cast<size_t>(cap);
  Expansion& e = expansions_[(which * 97 + static_cast<size_t>(first) * 7 +
                              static_cast<size_t>(second) * 131) %
                             kExpansions];
  if (e.cap != cap || e.first != first || e.second != second) {
    e.cap = cap;
    e.first = first;
    e.second = second;
    e.text = ExpandCap(caps_.*kCapField[which], first, second);
    // The scroll region is sent as terminfo spells it; moves, scrolls and erases drop what
    // their defaults say anyway.
    if (cap != Cap::kCsr) DropDefaultParameters(e.text);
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
  PenText s;
  if (reset) {
    s.Add(pens_.sgr0);
    have = Look{};
  }
  if (want.fg >= 0 && want.fg != have.fg) s.Add(pens_.fg[want.fg]);
  if (want.bg >= 0 && want.bg != have.bg) s.Add(pens_.bg[want.bg]);
  if (want.bold && !have.bold) s.Add(pens_.bold);
  if (want.blink && !have.blink) s.Add(pens_.blink);
  if (want.reverse && !have.reverse) s.Add(pens_.reverse);
  return s.Take();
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

bool ScreenWriter::VerticalReaches(int from, int to) const {
  if (regionTop_ <= 0) return false;
  auto zone = [this](int r) { return r < regionTop_ ? 0 : r <= regionBottom_ ? 1 : 2; };
  // A relative move stops at the region's edge when it starts inside and would leave; from
  // outside, it may enter the region (and stops only at the screen's edge or, on some
  // terminals, at the far edge of the region, which a move into the region never reaches).
  const int a = zone(from), b = zone(to);
  return a == b || (to < from && a == 2 && b == 1) || (to > from && a == 0 && b == 1);
}

ScreenWriter::MovePlan ScreenWriter::PlanMove(int fromRow, int fromColumn, int row,
                                              int column) const {
  const bool known = fromRow > 0 && fromColumn > 0;
  if (known && row == fromRow && column == fromColumn) return MovePlan{};  // nothing to send
  // Where a way of fixed strings (CR LF at a row's start) is shorter than any expansion can
  // be, the expansions need not be made.
  if (known) {
    MovePlan fixed = PlanWays(fromRow, fromColumn, row, column, true);
    if (fixed.size < ShortestExpansion()) return fixed;
  }
  return PlanWays(fromRow, fromColumn, row, column, false);
}

ScreenWriter::MovePlan ScreenWriter::PlanWays(int fromRow, int fromColumn, int row, int column,
                                              bool fixedOnly) const {
  MovePlan plan;
  const bool known = fromRow > 0 && fromColumn > 0;
  plan.way = Way::kCup;
  plan.size = fixedOnly ? SIZE_MAX : Expand(Cap::kCup, row - 1, column - 1).size();
  auto consider = [&plan](Way way, size_t size, bool valid) {
    if (valid && size < plan.size) {
      plan.way = way;
      plan.size = size;
    }
  };
  if (row == 1 && column == 1 && !caps_.home.empty()) consider(Way::kHome, caps_.home.size(), true);
  if (!known) return plan;

  // Within the row, from the column the cursor is in.
  Horizontal across = Horizontal::kNone;
  size_t acrossSize = 0;
  if (column != fromColumn) {
    acrossSize = SIZE_MAX;
    auto take = [&](Horizontal h, size_t size, bool valid) {
      if (valid && size < acrossSize) {
        across = h;
        acrossSize = size;
      }
    };
    const int n = column - fromColumn;
    if (!fixedOnly && !caps_.hpa.empty())
      take(Horizontal::kColumn, Expand(Cap::kHpa, column - 1).size(), true);
    if (n > 0) {
      if (!fixedOnly && !caps_.cuf.empty())
        take(Horizontal::kRight, Expand(Cap::kCuf, n).size(), true);
      take(Horizontal::kRightSteps, caps_.cuf1.size() * static_cast<size_t>(n),
           !caps_.cuf1.empty() && n <= 4);
    } else {
      if (!fixedOnly && !caps_.cub.empty())
        take(Horizontal::kLeft, Expand(Cap::kCub, -n).size(), true);
      take(Horizontal::kLeftSteps, caps_.cub1.size() * static_cast<size_t>(-n),
           !caps_.cub1.empty() && -n <= 4);
    }
    if (!caps_.cr.empty()) {
      if (column == 1)
        take(Horizontal::kReturn, caps_.cr.size(), true);
      else if (!fixedOnly && !caps_.cuf.empty())
        take(Horizontal::kReturnRight, caps_.cr.size() + Expand(Cap::kCuf, column - 1).size(),
             true);
    }
    if (acrossSize == SIZE_MAX) return plan;  // only a whole position gets there
  }
  plan.across = across;
  if (row == fromRow) {
    consider(Way::kAcross, acrossSize, true);
    return plan;
  }
  const int n = row - fromRow;
  const bool relative = VerticalReaches(fromRow, row);
  if (relative && n > 0) {
    if (!fixedOnly && !caps_.cud.empty())
      consider(Way::kDown, Expand(Cap::kCud, n).size() + acrossSize, true);
    // A line feed scrolls only at the region's bottom or the last row, which a move that
    // reaches its row never passes.
    consider(Way::kDownSteps, caps_.cud1.size() * static_cast<size_t>(n) + acrossSize,
             !caps_.cud1.empty() && n <= 4);
  }
  if (relative && n < 0) {
    if (!fixedOnly && !caps_.cuu.empty())
      consider(Way::kUp, Expand(Cap::kCuu, -n).size() + acrossSize, true);
    consider(Way::kUpSteps, caps_.cuu1.size() * static_cast<size_t>(-n) + acrossSize,
             !caps_.cuu1.empty() && -n <= 4);
    // A reverse index (ESC M) scrolls only at the region's top; elsewhere below row 1 it is a
    // move. (Some terminals' ri scrolls wherever the cursor is, as ESC [ T does.)
    consider(Way::kReverseIndex, caps_.ri.size() + acrossSize,
             caps_.ri == "\x1bM" && n == -1 && fromRow != regionTop_ && fromRow > 1);
  }
  if (!fixedOnly && !caps_.vpa.empty())
    consider(Way::kRow, Expand(Cap::kVpa, row - 1).size() + acrossSize, true);
  // CR LF to the start of the next row, where a line feed does not scroll.
  consider(Way::kReturnLineFeed, caps_.cr.size() + 1,
           column == 1 && n == 1 && relative && fromRow != regionBottom_ && fromRow != termRows_ &&
               !caps_.cr.empty());
  return plan;
}

void ScreenWriter::AppendMove(const MovePlan& plan, int fromRow, int fromColumn, int row,
                              int column, std::string& out) const {
  const int n = row - fromRow;
  switch (plan.way) {
    case Way::kNone:
      return;
    case Way::kCup:
      out += Expand(Cap::kCup, row - 1, column - 1);
      return;
    case Way::kHome:
      out += caps_.home;
      return;
    case Way::kReturnLineFeed:
      out += caps_.cr;
      out += '\n';
      return;
    case Way::kAcross:
      break;
    case Way::kDown:
      out += Expand(Cap::kCud, n);
      break;
    case Way::kDownSteps:
      AppendRepeated(caps_.cud1, n, out);
      break;
    case Way::kUp:
      out += Expand(Cap::kCuu, -n);
      break;
    case Way::kUpSteps:
      AppendRepeated(caps_.cuu1, -n, out);
      break;
    case Way::kReverseIndex:
      out += caps_.ri;
      break;
    case Way::kRow:
      out += Expand(Cap::kVpa, row - 1);
      break;
  }
  const int m = column - fromColumn;
  switch (plan.across) {
    case Horizontal::kNone:
      break;
    case Horizontal::kColumn:
      out += Expand(Cap::kHpa, column - 1);
      break;
    case Horizontal::kRight:
      out += Expand(Cap::kCuf, m);
      break;
    case Horizontal::kRightSteps:
      AppendRepeated(caps_.cuf1, m, out);
      break;
    case Horizontal::kLeft:
      out += Expand(Cap::kCub, -m);
      break;
    case Horizontal::kLeftSteps:
      AppendRepeated(caps_.cub1, -m, out);
      break;
    case Horizontal::kReturn:
      out += caps_.cr;
      break;
    case Horizontal::kReturnRight:
      out += caps_.cr;
      out += Expand(Cap::kCuf, column - 1);
      break;
  }
}

size_t ScreenWriter::ShortestMove() const {
  if (shortestMove_ == 0) {
    size_t shortest = Expand(Cap::kCup, 0, 0).size();
    auto take = [&shortest](size_t size) {
      if (size > 0) shortest = std::min(shortest, size);
    };
    take(Expand(Cap::kHpa, 0).size());
    take(Expand(Cap::kCuf, 1).size());
    take(caps_.cuf1.size());
    shortestMove_ = std::max<size_t>(shortest, 1);
  }
  return shortestMove_;
}

size_t ScreenWriter::ShortestExpansion() const {
  if (shortestExpansion_ == 0) {
    size_t shortest = Expand(Cap::kCup, 0, 0).size();
    auto take = [&shortest](size_t size) {
      if (size > 0) shortest = std::min(shortest, size);
    };
    take(Expand(Cap::kHpa, 0).size());
    take(Expand(Cap::kVpa, 0).size());
    for (Cap cap : {Cap::kCuf, Cap::kCub, Cap::kCud, Cap::kCuu}) take(Expand(cap, 1).size());
    shortestExpansion_ = std::max<size_t>(shortest, 1);
  }
  return shortestExpansion_;
}

size_t ScreenWriter::MoveCost(int fromRow, int fromColumn, int row, int column) const {
  return PlanMove(fromRow, fromColumn, row, column).size;
}

void ScreenWriter::MoveTo(int row, int column, std::string& out) {
  if (row != cursorRow_ || column != cursorColumn_ || row <= 0 || column <= 0)
    AppendMove(PlanMove(cursorRow_, cursorColumn_, row, column), cursorRow_, cursorColumn_, row,
               column, out);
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
  out += Expand(Cap::kCsr, top - 1, bottom - 1);
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorRow_ = cursorColumn_ = -1;  // most terminals home the cursor
}

void ScreenWriter::PutCell(int row, int column, const TermCell& cell, std::string& out) {
  shown_[row - 1][column - 1] = cell;
  // The common case first: the next cell of a run in the pen held, before the last column.
  if (row == cursorRow_ && column == cursorColumn_ && cell.pen == pen_ && column < termCols_ &&
      !cell.lineDrawing && !lineDrawing_) {
    if (cell.length == 1)
      out += cell.bytes[0];
    else
      out.append(cell.bytes, cell.length);
    ++cursorColumn_;
    return;
  }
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
  if (known && std::memcmp(want, have, static_cast<size_t>(width) * sizeof(TermCell)) == 0) return;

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
      // No move along a row is shorter than ShortestMove: a bridge within it needs no pricing.
      if (bridge <= ShortestMove() || bridge <= MoveCost(cursorRow_, cursorColumn_, row, c))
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
      out += Expand(Cap::kEch, width - eraseFrom + 1);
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

int ScreenWriter::PlanScroll(const Frame& frame) const {
  const int top = frame.regionTop, bottom = frame.regionBottom;
  if (top < 1 || bottom > frame.rows || bottom - top + 1 < 3) return 0;
  if (top != regionTop_ || bottom != regionBottom_ || caps_.csr.empty()) return 0;
  const bool canUp = !caps_.indn.empty() || !caps_.ind.empty();
  const bool canDown = !caps_.rin.empty() || !caps_.ri.empty();
  const int n = bottom - top + 1;
  const size_t rowBytes = static_cast<size_t>(frame.cols) * sizeof(TermCell);
  auto same = [&](int wantRow, int haveRow) {
    return std::memcmp(frame.cells[wantRow - 1], shown_[haveRow - 1], rowBytes) == 0;
  };
  int base = 0;
  for (int r = top; r <= bottom; ++r) {
    if (!rowKnown_[r - 1]) return 0;
    base += same(r, r);
  }
  if (base == n) return 0;
  // One line either way, every other row kept: nothing can do better.
  if (base <= n - 3) {
    int up = 0, down = 0;
    for (int r = top; r < bottom; ++r) {
      up += same(r, r + 1);
      down += same(r + 1, r);
    }
    if (canUp && up == n - 1) return 1;
    if (canDown && down == n - 1) return -1;
  }
  uint64_t want[kMaxRows], have[kMaxRows];
  for (int r = top; r <= bottom; ++r) {
    want[r - 1] = RowHash(frame.cells[r - 1], frame.cols);
    have[r - 1] = RowHash(shown_[r - 1], frame.cols);
  }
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
  return best - base < 2 ? 0 : bestK;
}

uint16_t ScreenWriter::ScrollPen(const Frame& frame, int k) const {
  // The rows that come in are erased with the pen's background (bce); take the background
  // of the new rows' ends, so that blank ends need nothing more.
  int incoming = k > 0 ? frame.regionBottom : frame.regionTop;
  return frame.cols == termCols_ ? frame.At(incoming, frame.cols).pen : kDefaultPen;
}

void ScreenWriter::Scroll(const Frame& frame, int k, std::string& out) {
  const int top = frame.regionTop, bottom = frame.regionBottom;
  const int n = std::abs(k);
  if (caps_.bce) SetPen(ScrollPen(frame, k), out);
  const uint16_t shadowPen = caps_.bce ? static_cast<uint16_t>(pen_) : kDefaultPen;
  // The count form scrolls wherever the cursor is; the one-line form needs it at the edge,
  // where it stays. Each is priced with the move to the first row that comes in, where the
  // writing goes on.
  const int edge = k > 0 ? bottom : top;
  const int target = k > 0 ? bottom - n + 1 : top;
  const std::string& one = k > 0 ? caps_.ind : caps_.ri;
  // A copy: the moves priced next may take its place among the kept expansions.
  const std::string count = Expand(k > 0 ? Cap::kIndn : Cap::kRin, n);
  size_t byCount =
      count.empty() ? SIZE_MAX : count.size() + MoveCost(cursorRow_, cursorColumn_, target, 1);
  size_t byLines = one.empty()
                       ? SIZE_MAX
                       : MoveCost(cursorRow_, cursorColumn_, edge, 1) +
                             one.size() * static_cast<size_t>(n) + MoveCost(edge, 1, target, 1);
  if (byCount <= byLines) {
    out += count;
  } else {
    MoveTo(edge, 1, out);
    AppendRepeated(one, n, out);
  }
  if (k > 0) {
    for (int r = top; r + n <= bottom; ++r)
      std::memcpy(shown_[r - 1], shown_[r + n - 1], sizeof shown_[0]);
    EraseShadow(bottom - n + 1, bottom, shadowPen);
  } else {
    for (int r = bottom; r - n >= top; --r)
      std::memcpy(shown_[r - 1], shown_[r - n - 1], sizeof shown_[0]);
    EraseShadow(top, top + n - 1, shadowPen);
  }
}

int ScreenWriter::FirstChangePen(const Frame& frame, int row) const {
  const TermCell* want = frame.cells[row - 1];
  if (!rowKnown_[row - 1]) return want[0].pen;
  for (int c = 0; c < frame.cols; ++c)
    if (!(want[c] == shown_[row - 1][c])) return want[c].pen;
  return -1;
}

void ScreenWriter::Update(const Frame& frame, std::string& out) {
  int top = frame.regionTop > 0 ? frame.regionTop : 1;
  int bottom = frame.regionTop > 0 ? frame.regionBottom : termRows_;
  const bool clearedNow = !cleared_;
  if (!cleared_) {
    if (lineDrawing_) out += caps_.rmacs;
    lineDrawing_ = false;
    out += caps_.sgr0;
    pen_ = kDefaultPen;
    if (!caps_.clear.empty()) {
      out += caps_.clear;
      EraseShadow(1, std::min(termRows_, kMaxRows), kDefaultPen);
      cursorRow_ = cursorColumn_ = 1;
    } else {
      for (int r = 0; r < kMaxRows; ++r) rowKnown_[r] = false;
    }
    // A clear may be a full reset (ESC c), which drops the scroll region too: it is set after.
    regionTop_ = regionBottom_ = -1;
    cleared_ = true;
  }
  SetRegion(top, bottom, out);
  const int rows = std::min(frame.rows, termRows_);
  bool written[kMaxRows] = {};
  // Nothing is worth moving on a screen just cleared.
  if (const int k = clearedNow ? 0 : PlanScroll(frame); k != 0) {
    // The rows outside the region stay where they are: those that begin in the pen held now
    // go first when the scroll needs another, so that the pen changes once.
    if (caps_.bce && pen_ != ScrollPen(frame, k)) {
      for (int row = 1; row <= rows; ++row) {
        if ((row >= top && row <= bottom) || FirstChangePen(frame, row) != pen_) continue;
        WriteRow(frame, row, out);
        written[row - 1] = true;
      }
    }
    Scroll(frame, k, out);
  }
  for (int row = 1; row <= rows; ++row)
    if (!written[row - 1]) WriteRow(frame, row, out);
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
