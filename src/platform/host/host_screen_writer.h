// The bytes that make a terminal show a frame of cells: a shadow of what the terminal shows
// and of its state (cursor, scroll region, pen, each possibly unknown), a diff per update,
// scrolls of the region when the frame is the shown one moved by a few rows, and cursor
// moves priced by their length. Pure: capabilities in, bytes out, no descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_terminfo.h"
#include "platform/machine.h"

namespace kivo {

// The pen of a cell: a PC attribute byte, or the terminal's own colours.
constexpr uint16_t kDefaultPen = 0x100;

// One cell as the terminal shows it: the glyph's bytes (UTF-8, ASCII, or a line-drawing
// letter) and its pen.
struct TermCell {
  uint16_t pen = kDefaultPen;
  uint8_t length = 1;
  bool lineDrawing = false;  // bytes[0] is a VT100 line-drawing letter
  char bytes[4] = {' ', 0, 0, 0};
  bool operator==(const TermCell&) const = default;
  bool Blank() const { return length == 1 && bytes[0] == ' ' && !lineDrawing; }
};

// What the terminal is to show: the top-left rows x cols cells, the scroll region kept for
// the rows that move together, and the cursor.
struct Frame {
  int rows = 0, cols = 0;
  TermCell cells[kMaxRows][kColumns];
  int regionTop = 0, regionBottom = 0;  // terminal rows from 1; 0: the whole terminal
  int cursorRow = 0, cursorColumn = 0;  // from 1; row 0: the cursor hidden
  TermCell& At(int row, int column) { return cells[row - 1][column - 1]; }
  const TermCell& At(int row, int column) const { return cells[row - 1][column - 1]; }
};

// A pen capability as pieces: the parameters of an SGR sequence ("ESC [ params m"), or other
// bytes. Pen changes are made of these, so that adjacent SGR sequences go out as one.
struct PenPiece {
  bool sgr = false;
  std::string text;
};
using PenCode = std::vector<PenPiece>;

class ScreenWriter {
 public:
  explicit ScreenWriter(const TerminalCaps& caps);
  // Holds a whole shadow of the terminal: not copied.
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  // The terminal's size; the next update clears it and draws every cell.
  void SetTerminalSize(int rows, int cols);
  // Forgets what the terminal shows and its state: the next update starts from a clear.
  void Invalidate();
  // Appends the bytes that turn what the terminal shows into the frame.
  void Update(const Frame& frame, std::string& out);
  // Appends the bytes that give the terminal back: the whole screen as scroll region, the
  // terminal's own pen, the cursor visible at (row, column), that row cleared if asked.
  // What is shown stays; the state afterwards is unknown.
  void Leave(std::string& out, int row, int column, bool clearRow);
  // What Leave sends after the character set, for a writer whose state is not known (the
  // text a signal handler writes): the whole-screen region, the terminal's pen and cursor,
  // the cursor at row, column.
  static void AppendLeave(const TerminalCaps& caps, int termRows, int row, int column,
                          bool clearRow, std::string& out);

  int Rows() const { return termRows_; }
  int Columns() const { return termCols_; }

 private:
  // Pen changes; the string is the SGR sequences merged into as few as possible.
  std::string PenChange(int from, uint16_t to) const;
  void SetPen(uint16_t pen, std::string& out);
  // A relative vertical move from row `from` gets to row `to` (the scroll region's edges).
  bool VerticalReaches(int from, int to) const;
  // A move: the whole position, home, CR LF, or a vertical way (or none) with a horizontal
  // one (or none), priced by its bytes.
  enum class Way {
    kNone,
    kCup,
    kHome,
    kReturnLineFeed,
    kAcross,
    kDown,
    kDownSteps,
    kUp,
    kUpSteps,
    kReverseIndex,
    kRow
  };
  enum class Horizontal {
    kNone,
    kColumn,
    kRight,
    kRightSteps,
    kLeft,
    kLeftSteps,
    kReturn,
    kReturnRight
  };
  struct MovePlan {
    Way way = Way::kNone;
    Horizontal across = Horizontal::kNone;
    size_t size = 0;
  };
  // The cheapest move from one place (row 0: not known) to another; only the chosen one is
  // spelt out, by AppendMove.
  MovePlan PlanMove(int fromRow, int fromColumn, int row, int column) const;
  // The ways priced: all of them, or only those spelt by fixed strings.
  MovePlan PlanWays(int fromRow, int fromColumn, int row, int column, bool fixedOnly) const;
  void AppendMove(const MovePlan& plan, int fromRow, int fromColumn, int row, int column,
                  std::string& out) const;
  size_t MoveCost(int fromRow, int fromColumn, int row, int column) const;
  // The fewest bytes of a move along a row (with the smallest parameters), found once.
  size_t ShortestMove() const;
  // The fewest bytes any move capability expands to (with its smallest parameters).
  size_t ShortestExpansion() const;
  void MoveTo(int row, int column, std::string& out);
  void SetRegion(int top, int bottom, std::string& out);
  void PutCell(int row, int column, const TermCell& cell, std::string& out);
  void WriteRow(const Frame& frame, int row, std::string& out);
  // The rows by which the region's text moved (up positive), 0 to draw it in place.
  int PlanScroll(const Frame& frame) const;
  // The pen whose background the rows that come in by scrolling k rows are erased with.
  uint16_t ScrollPen(const Frame& frame, int k) const;
  void Scroll(const Frame& frame, int k, std::string& out);
  // The pen of a row's first cell to be written, -1 when the row is as shown.
  int FirstChangePen(const Frame& frame, int row) const;
  void EraseShadow(int top, int bottom, uint16_t pen);
  // The capabilities that take parameters, by name; kCapField gives each one's field of
  // TerminalCaps.
  enum class Cap { kCup, kHpa, kVpa, kCuf, kCub, kCud, kCuu, kCsr, kIndn, kRin, kEch, kSetaf,
                   kSetab, kCount };
  static const std::string TerminalCaps::*const kCapField[];
  // cap expanded with its parameters; each expansion is kept for its next use, as choosing a
  // move expands several capabilities and the same moves recur.
  const std::string& Expand(Cap cap, int first, int second = 0) const;

  TerminalCaps caps_;
  // The pen capabilities, split once: reset, each colour, bold, blink, reverse.
  struct Pens {
    PenCode sgr0, bold, blink, reverse;
    PenCode fg[16], bg[8];
  } pens_;
  int termRows_ = 24, termCols_ = 80;
  bool cleared_ = false;  // the shadow is valid
  TermCell shown_[kMaxRows][kColumns];
  bool rowKnown_[kMaxRows] = {};
  // Terminal state; -1: unknown.
  int cursorRow_ = -1, cursorColumn_ = -1;
  int pen_ = -1;
  bool lineDrawing_ = false;
  int regionTop_ = -1, regionBottom_ = -1;
  int cursorVisible_ = -1;
  struct Expansion {
    Cap cap = Cap::kCount;
    int first = 0, second = 0;
    std::string text;
  };
  static constexpr size_t kExpansions = 256;
  mutable Expansion expansions_[kExpansions];
  mutable size_t shortestMove_ = 0;
  mutable size_t shortestExpansion_ = 0;
};

}  // namespace kivo
