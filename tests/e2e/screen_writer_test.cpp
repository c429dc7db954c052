// The screen writer against a terminal emulator: many random updates and scrolls, each one's
// bytes fed to libvterm, whose cells must then be exactly the frame the writer was given.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cp437.h"
#include "platform/host/host_screen_writer.h"
#include "platform/host/host_terminfo.h"

namespace kivo {
namespace {

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

char32_t DecodeUtf8(const TermCell& c) {
  auto b = [&](int i) { return static_cast<char32_t>(static_cast<uint8_t>(c.bytes[i])); };
  if (c.length == 1) return b(0);
  if (c.length == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (c.length == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

int ColorIndex(const VTermColor& c) {
  if (c.type & VTERM_COLOR_DEFAULT_MASK) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

TerminalCaps Caps(const char* term) {
  TerminalCaps caps;
  bool loaded = LoadTerminalCaps(term, -1, caps);
  EXPECT_TRUE(loaded) << term;
  return caps;
}

// A terminal emulator that takes the writer's bytes.
class Emulator {
 public:
  Emulator(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell At(int row, int col) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::pair<int, int> Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }

 private:
  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
};

// Where the emulator differs from the frame, "" when nowhere. A blank's foreground cannot be
// seen, so blanks compare by background only.
std::string Differences(const Emulator& e, const Frame& f, const TerminalCaps& caps) {
  std::string report;
  for (int r = 1; r <= f.rows; ++r) {
    for (int c = 1; c <= f.cols; ++c) {
      const TermCell& want = f.At(r, c);
      VTermScreenCell got = e.At(r, c);
      char32_t ch = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      char32_t wantCh = want.lineDrawing ? U'?' : DecodeUtf8(want);
      int pen = want.pen;
      int fg = caps.colors >= 16 ? kAnsiOfPc[pen & 7] + (pen & 8) : kAnsiOfPc[pen & 7];
      int bg = kAnsiOfPc[(pen >> 4) & 7];
      // Brightness by bold below 16 colours, and blink, where the terminal has them.
      bool bold = caps.colors < 16 && (pen & 8) != 0 && !caps.bold.empty();
      bool blink = (pen & 0x80) != 0 && !caps.blink.empty();
      bool blank = wantCh == U' ';
      bool same = ch == wantCh && ColorIndex(got.bg) == bg;
      if (!blank)
        same = same && ColorIndex(got.fg) == fg && (got.attrs.bold != 0) == bold &&
               (got.attrs.blink != 0) == blink;
      if (!same && report.size() < 600)
        report += "row " + std::to_string(r) + " col " + std::to_string(c) + " pen " +
                  std::to_string(pen) + " want U+" + std::to_string(wantCh) + " got U+" +
                  std::to_string(ch) + " fg " + std::to_string(ColorIndex(got.fg)) + " bg " +
                  std::to_string(ColorIndex(got.bg)) + "\n";
    }
  }
  // Outside the frame the terminal stays blank in its own colours.
  for (int r = 1; r <= e.rows(); ++r) {
    for (int c = 1; c <= e.cols(); ++c) {
      if (r <= f.rows && c <= f.cols) continue;
      VTermScreenCell got = e.At(r, c);
      if ((got.chars[0] != 0 && got.chars[0] != ' ') || ColorIndex(got.bg) != -1) {
        if (report.size() < 600)
          report +=
              "outside the frame: row " + std::to_string(r) + " col " + std::to_string(c) + "\n";
      }
    }
  }
  return report;
}

// A viewer-like screen: a bar on row 1, document rows, a status row; the document moves by
// lines and pages, cells are scribbled on in any pen, the cursor wanders.
class FrameMaker {
 public:
  FrameMaker(int rows, int cols, unsigned seed) : rows_(rows), cols_(cols), rng_(seed) {
    for (int i = 0; i < 400; ++i) {
      std::string line;
      int length = Pick(0, 3) == 0 ? 0 : Pick(1, 100);
      for (int k = 0; k < length; ++k)
        line += static_cast<char>(Pick(0, 9) == 0 ? Pick(0, 255) : Pick(32, 126));
      lines_.push_back(line);
    }
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void Step() {
    int what = Pick(0, 9);
    if (what <= 3)
      top_ += Pick(1, 3);
    else if (what <= 5)
      top_ -= Pick(1, 3);
    else if (what == 6)
      top_ += Pick(-30, 30);
    top_ = std::clamp(top_, 0, static_cast<int>(lines_.size()) - 1);
    textPen_ = Pick(0, 12) == 0 ? static_cast<uint8_t>(Pick(0, 255)) : textPen_;
    markFirst_ = Pick(0, 5) == 0 ? Pick(0, 400) : markFirst_;
  }

  void Make(Frame& f, bool utf8) {
    f.rows = rows_;
    f.cols = cols_;
    f.regionTop = 2;
    f.regionBottom = rows_ - 1;
    auto put = [&](int r, int c, uint8_t code, uint16_t pen) {
      TermCell& cell = f.At(r, c);
      cell = TermCell{};
      cell.pen = pen;
      if (utf8) {
        std::string bytes;
        AppendUtf8(bytes, Cp437ToUnicode(code));
        cell.length = static_cast<uint8_t>(bytes.size());
        bytes.copy(cell.bytes, sizeof cell.bytes);
      } else {
        cell.bytes[0] = code >= 32 && code < 127 ? static_cast<char>(code) : '.';
      }
    };
    for (int c = 1; c <= cols_; ++c) put(1, c, static_cast<uint8_t>(c % 2 ? '=' : ' '), 0x1F);
    for (int r = 2; r < rows_; ++r) {
      int index = top_ + r - 2;
      const std::string line = index < static_cast<int>(lines_.size()) ? lines_[index] : "";
      uint16_t pen = index >= markFirst_ && index < markFirst_ + 5 ? 0x70 : textPen_;
      for (int c = 1; c <= cols_; ++c)
        put(r, c, c <= static_cast<int>(line.size()) ? static_cast<uint8_t>(line[c - 1]) : ' ',
            pen);
    }
    std::string status = "==Title  Line " + std::to_string(top_ + 1) + "==";
    for (int c = 1; c <= cols_; ++c)
      put(rows_, c, c <= static_cast<int>(status.size()) ? status[c - 1] : '=', 0x1E);
    // Scribbles, the pointer cell, and now and then a blinking cell.
    int scribbles = Pick(0, 4);
    for (int i = 0; i < scribbles; ++i)
      put(Pick(1, rows_), Pick(1, cols_), static_cast<uint8_t>(Pick(0, 255)),
          static_cast<uint16_t>(Pick(0, 255)));
    f.cursorRow = Pick(0, 3) == 0 ? 0 : Pick(1, rows_);
    f.cursorColumn = Pick(1, cols_);
  }

 private:
  int rows_, cols_;
  std::mt19937 rng_;
  std::vector<std::string> lines_;
  int top_ = 0;
  uint8_t textPen_ = 0x07;
  int markFirst_ = 1000;
};

struct WriterCase {
  const char* name;
  const char* term;
  int rows, cols;
  bool utf8;
  bool plainMoves;  // without the parametrised scrolls, hpa/vpa and ech: the fallbacks
};

const WriterCase kWriterCases[] = {
    {"Xterm256At80x25", "xterm-256color", 25, 80, true, false},
    {"Xterm256At80x50", "xterm-256color", 50, 80, true, false},
    {"Xterm256Wider", "xterm-256color", 30, 100, true, false},
    {"Xterm256Narrower", "xterm-256color", 25, 60, true, false},
    {"Xterm8Colours", "xterm", 25, 80, true, false},
    {"ScreenAscii", "screen", 25, 80, false, false},
    {"FallbackMoves", "xterm-256color", 25, 80, true, true},
};

class ScreenWriterAgainstEmulator : public ::testing::TestWithParam<WriterCase> {};

TEST_P(ScreenWriterAgainstEmulator, EveryUpdateLeavesExactlyTheFrame) {
  const WriterCase& w = GetParam();
  TerminalCaps caps = Caps(w.term);
  if (w.plainMoves) caps.indn = caps.rin = caps.hpa = caps.vpa = caps.ech = caps.cuf = "";
  ScreenWriter writer(caps);
  writer.SetTerminalSize(w.rows, w.cols);
  Emulator emulator(w.rows, w.cols);
  int frameRows = std::min(w.rows, 25 + (w.rows >= 50 ? 25 : 0));
  FrameMaker maker(frameRows, std::min(w.cols, 80), 12345);
  Frame frame;
  size_t bytes = 0;
  for (int step = 0; step < 400; ++step) {
    maker.Step();
    maker.Make(frame, w.utf8);
    std::string out;
    // Now and then the terminal is given back and taken again, as around the shell.
    if (step % 97 == 96) {
      writer.Leave(out, w.rows, 1, false);
      emulator.Feed(out);
      out.clear();
    }
    writer.Update(frame, out);
    bytes += out.size();
    emulator.Feed(out);
    std::string diff = Differences(emulator, frame, caps);
    ASSERT_EQ(diff, "") << "after update " << step;
    if (frame.cursorRow > 0) {
      ASSERT_EQ(emulator.Cursor(), std::make_pair(frame.cursorRow, frame.cursorColumn))
          << "after update " << step;
    }
    // An update with nothing new sends only what places the cursor.
    std::string again;
    writer.Update(frame, again);
    ASSERT_LE(again.size(), 0u) << "after update " << step;
  }
  EXPECT_GT(bytes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenWriterAgainstEmulator, ::testing::ValuesIn(kWriterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Scrolling by the region: one line down costs one scroll and one new row, not a repaint.
TEST(ScreenWriterBytes, OneLineDownScrollsTheRegionAndWritesOneRow) {
  TerminalCaps caps = Caps("xterm-256color");
  ScreenWriter writer(caps);
  writer.SetTerminalSize(25, 80);
  FrameMaker maker(25, 80, 7);
  Frame frame;
  std::string out;
  maker.Make(frame, true);
  writer.Update(frame, out);
  // Shift the document rows by one and put a new row at the bottom.
  Frame next = frame;
  for (int r = 2; r < 24; ++r)
    for (int c = 1; c <= 80; ++c) next.At(r, c) = frame.At(r + 1, c);
  for (int c = 1; c <= 80; ++c) {
    next.At(24, c) = TermCell{};
    next.At(24, c).pen = 0x07;
    next.At(24, c).bytes[0] = static_cast<char>('a' + c % 26);
  }
  next.cursorRow = frame.cursorRow;
  next.cursorColumn = frame.cursorColumn;
  out.clear();
  writer.Update(next, out);
  // 80 new cells, the status digits and a few bytes of scroll and moves; a repaint of the
  // moved rows would take well over a thousand.
  EXPECT_LT(out.size(), 130u) << out.size() << " bytes for one line";
}

// Leaving gives the terminal back its whole screen as the scroll region.
TEST(ScreenWriterBytes, LeaveResetsTheScrollRegionToTheWholeScreen) {
  TerminalCaps caps = Caps("xterm-256color");
  ScreenWriter writer(caps);
  writer.SetTerminalSize(25, 80);
  FrameMaker maker(25, 80, 9);
  Frame frame;
  maker.Make(frame, true);
  std::string out;
  writer.Update(frame, out);
  EXPECT_NE(out.find("\x1b[2;24r"), std::string::npos);
  std::string leave;
  writer.Leave(leave, 24, 1, false);
  EXPECT_NE(leave.find("\x1b[1;25r"), std::string::npos) << leave;
}

// The viewer's own screen: the bar on row 1, the document's lines in the text pen, the
// status row with the top line's number in its field, the cursor at the status row's end.
class ViewerFrames {
 public:
  ViewerFrames() {
    std::mt19937 rng(1993);
    static const char* const kWords[] = {"the",  "viewer", "reads", "its", "own",    "document",
                                         "from", "tail",   "of",    "a",   "window", "line"};
    for (int i = 1; i <= 400; ++i) {
      char number[8];
      std::snprintf(number, sizeof number, "L%05d", i);
      std::string line = number;
      size_t length = std::uniform_int_distribution<size_t>(30, 76)(rng);
      while (line.size() < length) line += std::string(" ") + kWords[rng() % 12];
      lines_.push_back(line.substr(0, length));
    }
  }
  const std::string& Line(int i) const { return lines_[static_cast<size_t>(i - 1)]; }

  // The screen with line `top` on row 2.
  void Make(Frame& f, int top) const {
    f.rows = 25;
    f.cols = 80;
    f.regionTop = 2;
    f.regionBottom = 24;
    auto put = [&](int row, const std::string& text, uint16_t pen) {
      for (int c = 1; c <= 80; ++c) {
        TermCell& cell = f.At(row, c);
        cell = TermCell{};
        cell.pen = pen;
        cell.bytes[0] = c <= static_cast<int>(text.size()) ? text[static_cast<size_t>(c - 1)] : ' ';
      }
    };
    put(1,
        "== [F1=Help] [Esc] [Alt-M] [Alt-B] [Alt-D] [PgUp] [PgDn] [Find] [F3]  < > ^ v ==", 0x1F);
    for (int r = 2; r <= 24; ++r) put(r, Line(top + r - 2), 0x0F);
    char status[81];
    std::snprintf(status, sizeof status, "==%-29s %-12s Line %5d:%5d Col %4d:%4d===", "prose.txt",
                  "12/21/26", top, 16000, 1, 76);
    put(25, status, 0x1F);
    f.cursorRow = 25;
    f.cursorColumn = 80;
  }

 private:
  std::vector<std::string> lines_;
};

// A line down costs the new line and a few bytes whichever pen the last step left, a page
// its lines and a few bytes each, and every step leaves the screen exactly as wanted.
TEST(ScreenWriterBytes, ViewerStepsCostTheirLinesAndAFewBytes) {
  TerminalCaps caps = Caps("xterm-256color");
  ScreenWriter writer(caps);
  writer.SetTerminalSize(25, 80);
  Emulator emulator(25, 80);
  ViewerFrames viewer;
  Frame frame, shown;
  std::string out;
  viewer.Make(frame, 1);
  writer.Update(frame, out);
  emulator.Feed(out);
  // Cells of a row that changed since the frame before, the new text line aside.
  auto changedCells = [](const Frame& a, const Frame& b, int row) {
    int n = 0;
    for (int c = 1; c <= 80; ++c) n += !(a.At(row, c) == b.At(row, c));
    return n;
  };
  int top = 1;
  for (int step = 0; step < 30; ++step) {
    const bool page = step >= 20;
    shown = frame;
    top += page ? 20 : 1;
    viewer.Make(frame, top);
    out.clear();
    writer.Update(frame, out);
    emulator.Feed(out);
    ASSERT_EQ(Differences(emulator, frame, caps), "") << "step " << step;
    ASSERT_EQ(emulator.Cursor(), std::make_pair(25, 80)) << "step " << step;
    size_t text = static_cast<size_t>(changedCells(frame, shown, 25));
    for (int r = page ? 5 : 24; r <= 24; ++r) text += viewer.Line(top + r - 2).size();
    const size_t rows = page ? 20 : 1;
    EXPECT_LE(out.size(), text + (page ? 2 * rows + 30 : 22)) << "step " << step;
  }
}

// A clear that is a full reset (ESC c, as some consoles have it) also drops the scroll
// region: the region set before it would be gone, and the next scroll would move the bars.
TEST(ScreenWriterBytes, TheRegionIsSetAfterAClearThatResets) {
  TerminalCaps caps = Caps("xterm-256color");
  caps.clear =
      "\x1b"
      "c";
  ScreenWriter writer(caps);
  writer.SetTerminalSize(25, 80);
  Emulator emulator(25, 80);
  ViewerFrames viewer;
  Frame frame;
  for (int top : {1, 2, 3, 2, 22}) {
    viewer.Make(frame, top);
    std::string out;
    // The shell's return starts from a clear again.
    if (top == 22) {
      writer.Leave(out, 25, 1, false);
      emulator.Feed(out);
      out.clear();
    }
    writer.Update(frame, out);
    emulator.Feed(out);
    ASSERT_EQ(Differences(emulator, frame, caps), "") << "top line " << top;
  }
}

// Every terminfo entry this machine has, a shard of them per test. An entry is parsed once
// (its aliases are links to one file), and entries whose capabilities come out alike are
// written once.
constexpr int kEntryShards = 8;

std::vector<std::string> TerminfoEntries() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::set<std::pair<dev_t, ino_t>> files;
  // In the order terminfo looks: an entry the first folder has hides the later ones.
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR* top = opendir(root);
    if (top == nullptr) continue;
    std::vector<std::string> entries;
    while (dirent* letter = readdir(top)) {
      if (letter->d_name[0] == '.') continue;
      std::string folder = std::string(root) + "/" + letter->d_name;
      DIR* sub = opendir(folder.c_str());
      if (sub == nullptr) continue;
      while (dirent* e = readdir(sub))
        if (e->d_name[0] != '.') entries.push_back(folder + "/" + e->d_name);
      closedir(sub);
    }
    closedir(top);
    std::sort(entries.begin(), entries.end());
    for (const std::string& path : entries) {
      std::string name = path.substr(path.rfind('/') + 1);
      struct stat st;
      if (!seen.insert(name).second || stat(path.c_str(), &st) != 0) continue;
      if (files.insert({st.st_dev, st.st_ino}).second) names.push_back(name);
    }
  }
  return names;
}

// The capabilities as one string, to tell alike entries apart.
std::string Fingerprint(const TerminalCaps& c) {
  std::string f;
  for (const std::string* s :
       {&c.cup,   &c.hpa,  &c.vpa,   &c.cuf, &c.cub,   &c.cud,   &c.cuu,   &c.cuf1,
        &c.cub1,  &c.cud1, &c.cuu1,  &c.cr,  &c.home,  &c.clear, &c.csr,   &c.ind,
        &c.indn,  &c.ri,   &c.rin,   &c.el,  &c.ech,   &c.sgr0,  &c.op,    &c.setaf,
        &c.setab, &c.bold, &c.blink, &c.rev, &c.smacs, &c.rmacs, &c.civis, &c.cnorm}) {
    f += *s;
    f += '\0';
  }
  f += std::to_string(c.colors) + (c.bce ? "b" : "") + (c.am ? "a" : "") + (c.xenl ? "x" : "");
  return f;
}

// Cells whose character differs from the frame's.
int TextDifferences(const Emulator& e, const Frame& f) {
  int n = 0;
  for (int r = 1; r <= f.rows; ++r)
    for (int c = 1; c <= f.cols; ++c) {
      VTermScreenCell got = e.At(r, c);
      char32_t ch = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      n += ch != static_cast<char32_t>(static_cast<uint8_t>(f.At(r, c).bytes[0]));
    }
  return n;
}

// What libvterm makes of an entry: whether it takes every capability the writer may use as
// terminfo means it (the moves, clear, the erases, the scroll region and its scrolls), and
// its colours too. Only there does its screen tell whether the writer was right.
struct Reading {
  bool text = false;
  bool colours = false;
  std::string unread;  // the first capability libvterm takes otherwise, "" for none
};

Reading ReadByLibvterm(const TerminalCaps& c) {
  // A screen of rows "AAA...", "BBB...", the cursor at (row, column), then bytes.
  auto after = [](int row, int column, const std::string& setup, const std::string& bytes) {
    auto e = std::make_unique<Emulator>(25, 80);
    for (int r = 1; r <= 25; ++r)
      e->Feed("\x1b[" + std::to_string(r) + "H" + std::string(80, static_cast<char>('A' + r - 1)));
    e->Feed(setup + "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + bytes);
    return e;
  };
  auto rowIs = [](const Emulator& e, int row, char letter, int blankFrom, int blankTo) {
    for (int col = 1; col <= 80; ++col) {
      uint32_t ch = e.At(row, col).chars[0];
      bool blank = col >= blankFrom && col <= blankTo;
      if (blank ? ch != 0 && ch != ' ' : ch != static_cast<uint32_t>(letter)) return false;
    }
    return true;
  };
  auto letter = [](int row) { return static_cast<char>('A' + row - 1); };
  // Rows 2 to 24 are the region; k > 0 moved its text up by k rows, k < 0 down; 0: as it was.
  auto scrolled = [&](const Emulator& e, int k) {
    for (int r = 1; r <= 25; ++r) {
      const bool inside = r >= 2 && r <= 24;
      const int from = inside ? r + k : r;
      const bool blank = inside && (from < 2 || from > 24);
      if (!(blank ? rowIs(e, r, ' ', 1, 80) : rowIs(e, r, letter(from), 0, -1))) return false;
    }
    return true;
  };
  Reading reading;
  auto check = [&reading](const char* name, bool taken) {
    if (!taken && reading.unread.empty()) reading.unread = name;
  };
  auto lands = [&](const char* name, int row, int column, const std::string& bytes, int toRow,
                   int toColumn) {
    check(name, bytes.empty() ||
                    after(row, column, "", bytes)->Cursor() == std::make_pair(toRow, toColumn));
  };
  for (auto [r, col] : {std::pair{1, 1}, {25, 80}, {25, 57}, {2, 1}, {24, 55}})
    lands("cup", 10, 10, ExpandCap(c.cup, r - 1, col - 1), r, col);
  lands("home", 10, 10, c.home, 1, 1);
  lands("cr", 10, 40, c.cr, 10, 1);
  for (int col : {1, 57, 80}) lands("hpa", 10, 40, ExpandCap(c.hpa, col - 1), 10, col);
  for (int row : {1, 24, 25}) lands("vpa", 10, 40, ExpandCap(c.vpa, row - 1), row, 40);
  for (int n : {1, 2, 23}) {
    lands("cuf", 10, 40, ExpandCap(c.cuf, n), 10, 40 + n);
    lands("cub", 10, 40, ExpandCap(c.cub, n), 10, 40 - n);
  }
  for (int n : {1, 2, 9}) {
    lands("cud", 10, 40, ExpandCap(c.cud, n), 10 + n, 40);
    lands("cuu", 10, 40, ExpandCap(c.cuu, n), 10 - n, 40);
  }
  lands("cuf1", 10, 40, c.cuf1, 10, 41);
  lands("cub1", 10, 40, c.cub1, 10, 39);
  lands("cud1", 10, 40, c.cud1, 11, 40);
  lands("cuu1", 10, 40, c.cuu1, 9, 40);
  // What only sets the pen or the cursor's look leaves text and cursor alone.
  for (auto [name, cap] : {std::pair{"sgr0", &c.sgr0},
                           {"op", &c.op},
                           {"bold", &c.bold},
                           {"blink", &c.blink},
                           {"rev", &c.rev},
                           {"civis", &c.civis},
                           {"cnorm", &c.cnorm}}) {
    if (cap->empty()) continue;
    auto e = after(10, 10, "", *cap);
    check(name, scrolled(*e, 0) && e->Cursor() == std::make_pair(10, 10));
  }
  if (!c.clear.empty()) {
    auto e = after(10, 10, "", c.clear);
    bool blank = e->Cursor() == std::make_pair(1, 1);
    for (int r = 1; r <= 25; ++r) blank = blank && rowIs(*e, r, ' ', 1, 80);
    check("clear", blank);
  }
  if (!c.el.empty()) {
    auto e = after(10, 30, "", c.el);
    check("el", rowIs(*e, 10, letter(10), 30, 80) && e->Cursor() == std::make_pair(10, 30));
  }
  for (int n : {1, 5}) {
    if (c.ech.empty()) break;
    auto e = after(10, 30, "", ExpandCap(c.ech, n));
    check("ech", rowIs(*e, 10, letter(10), 30, 29 + n) && e->Cursor() == std::make_pair(10, 30));
  }
  if (!c.csr.empty()) {
    const std::string region = ExpandCap(c.csr, 1, 23);
    auto scrolls = [&](const char* name, int row, const std::string& bytes, int k) {
      if (bytes.empty()) return;
      auto e = after(row, 5, region, bytes);
      check(name, scrolled(*e, k) && e->Cursor() == std::make_pair(row, 5));
    };
    scrolls("ind", 24, c.ind, 1);
    scrolls("ri", 2, c.ri, -1);
    for (int n : {1, 3}) {
      scrolls("indn", 10, ExpandCap(c.indn, n), n);
      scrolls("rin", 10, ExpandCap(c.rin, n), -n);
    }
    // Below the region a reverse index (ESC M) is a move up, which the writer makes.
    if (c.ri == "\x1bM")
      check("ri below the region", after(25, 5, region, c.ri)->Cursor() == std::make_pair(24, 5));
  }
  reading.text = reading.unread.empty();
  if (reading.text && c.colors >= 8) {
    for (int i = 0; i < std::min(c.colors, 16); ++i) {
      auto e =
          after(10, 10, "", ExpandCap(c.setaf, i) + ExpandCap(c.setab, i % 8) + "x" + c.sgr0 + "y");
      VTermScreenCell x = e->At(10, 10), y = e->At(10, 11);
      check("setaf", ColorIndex(x.fg) == i && ColorIndex(x.bg) == i % 8 && ColorIndex(y.fg) == -1 &&
                         ColorIndex(y.bg) == -1);
    }
    for (auto [name, cap, attribute] :
         {std::tuple{"bold", &c.bold, 0}, {"blink", &c.blink, 1}, {"rev", &c.rev, 2}}) {
      if (cap->empty()) continue;
      VTermScreenCell x = after(10, 10, "", *cap + "x" + c.sgr0)->At(10, 10);
      check(name, (attribute == 0   ? x.attrs.bold
                   : attribute == 1 ? x.attrs.blink
                                    : x.attrs.reverse) != 0);
    }
    reading.colours = reading.unread.empty();
  }
  return reading;
}

struct EntryResult {
  bool followed = false;  // libvterm takes the entry's capabilities as terminfo means them
  std::string failure;    // "" when every step came out right
  std::string unread;     // what libvterm takes otherwise
};

// The viewer's screen and its steps through one entry's capabilities: a line down and up, a
// page, the shell's return (the terminal given back, then a clear) and a line after it. Where
// libvterm takes the entry as terminfo describes it, the screen must be the frame after every
// step, cell for cell; on every entry the scroll region must be set after a clear.
EntryResult RunEntry(const std::string& name, const TerminalCaps& caps) {
  const Reading reading = ReadByLibvterm(caps);
  EntryResult result;
  result.followed = reading.text;
  result.unread = reading.unread;
  ScreenWriter writer(caps);
  writer.SetTerminalSize(25, 80);
  Emulator emulator(25, 80);
  ViewerFrames viewer;
  Frame frame;
  const std::string region = caps.csr.empty() ? "" : ExpandCap(caps.csr, 1, 23);
  // Where writing the last cell would scroll, the writer leaves it: it cannot be compared.
  const bool lastCellLeft = caps.am && !caps.xenl;
  const struct {
    int top;
    bool leave;
  } steps[] = {{1, false},  {2, false}, {3, false}, {2, false},
               {22, false}, {22, true}, {23, false}};
  for (const auto& step : steps) {
    viewer.Make(frame, step.top);
    std::string out;
    if (step.leave) {
      writer.Leave(out, 25, 1, false);
      emulator.Feed(out);
      out.clear();
    }
    writer.Update(frame, out);
    emulator.Feed(out);
    size_t clear = caps.clear.empty() ? std::string::npos : out.rfind(caps.clear);
    if (clear != std::string::npos && !region.empty() &&
        (out.rfind(region) == std::string::npos || out.rfind(region) < clear))
      return {result.followed, name + ": the scroll region is not set after the clear", ""};
    if (!result.followed) continue;
    if (lastCellLeft) frame.At(25, 80) = TermCell{};
    std::string where = name + " at line " + std::to_string(step.top) + ": ";
    if (int wrong = TextDifferences(emulator, frame); wrong != 0)
      return {true, where + std::to_string(wrong) + " cells wrong", ""};
    if (reading.colours && !lastCellLeft && !Differences(emulator, frame, caps).empty())
      return {true, where + Differences(emulator, frame, caps), ""};
    if (emulator.Cursor() != std::make_pair(25, 80))
      return {true, where + "the cursor is wrong", ""};
  }
  return result;
}

class EveryTerminfoEntry : public ::testing::TestWithParam<int> {};

TEST_P(EveryTerminfoEntry, ScrollsTheTextRowsOnly) {
  const std::vector<std::string> entries = TerminfoEntries();
  ASSERT_FALSE(entries.empty());
  // Entries a viewer is likely run in: libvterm must read them, and they must scroll right.
  const std::set<std::string> common = {
      "xterm-256color", "xterm", "screen", "screen-256color", "tmux-256color", "linux",   "vt100",
      "vt220",          "ansi",  "hurd",   "rxvt-unicode",    "putty",         "konsole", "gnome"};
  std::map<std::string, EntryResult> written;  // by fingerprint
  std::map<std::string, int> unread;           // by the first capability libvterm reads otherwise
  int parsed = 0, followed = 0;
  for (size_t i = static_cast<size_t>(GetParam()); i < entries.size(); i += kEntryShards) {
    const std::string& name = entries[i];
    TerminalCaps caps;
    if (!LoadTerminalCaps(name.c_str(), -1, caps)) continue;  // no cursor addressing
    ++parsed;
    auto [at, fresh] = written.try_emplace(Fingerprint(caps));
    if (fresh) {
      at->second = RunEntry(name, caps);
      ++unread[at->second.unread];
    }
    followed += at->second.followed;
    EXPECT_EQ(at->second.failure, "") << name;
    if (common.count(name) != 0) {
      EXPECT_TRUE(at->second.followed)
          << name << ": libvterm takes " << at->second.unread << " otherwise";
    }
  }
  std::printf("terminfo entries of shard %d: %d parsed, %zu written, %d read by libvterm\n",
              GetParam(), parsed, written.size(), followed);
  for (const auto& [cap, count] : unread) std::printf("  [%s] %d\n", cap.c_str(), count);
}

INSTANTIATE_TEST_SUITE_P(Shards, EveryTerminfoEntry, ::testing::Range(0, kEntryShards));

}  // namespace
}  // namespace kivo
