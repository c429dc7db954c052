// The screen writer against a terminal emulator: many random updates and scrolls, each one's
// bytes fed to libvterm, whose cells must then be exactly the frame the writer was given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <random>
#include <string>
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
  int fd = open("/dev/null", O_WRONLY);
  TerminalCaps caps;
  bool loaded = LoadTerminalCaps(term, fd, caps);
  close(fd);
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
      bool bold = caps.colors < 16 && (pen & 8) != 0;
      bool blink = (pen & 0x80) != 0;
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

}  // namespace
}  // namespace kivo
