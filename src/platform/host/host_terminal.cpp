// The terminal through our own writer over terminfo. The alternate screen is never used (the
// last screen stays when the program ends), output happens only when video memory, the cursor
// or the pointer changed, one write() per update, and every way out (end, failure, signal,
// exit) restores the terminal's modes and its whole-screen scroll region: the modes are in
// host_terminal_modes.cpp, the signal handlers in host_terminal_signals.cpp.
#include "platform/host/host_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_glyphs.h"
#include "platform/host/host_key_decoder.h"
#include "platform/host/host_layout.h"
#include "platform/host/host_terminal_signals.h"

namespace kivo {

using namespace tty;

HostTerminal::HostTerminal() = default;

HostTerminal::~HostTerminal() {
  Stop();
  if (g_terminal == this) g_terminal = nullptr;
}

bool HostTerminal::Start() {
  utf8_ = Utf8Locale();
  hasTty_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  if (!hasTty_) return false;
  // A terminal type that is unknown or cannot place the cursor cannot show the screen.
  if (!LoadTerminalCaps(nullptr, STDOUT_FILENO, caps_)) return false;
  if (tcgetattr(STDIN_FILENO, &g_shellModes) == 0) g_haveModes = 1;
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  InstallHandlers();
  g_programModes = ProgramModes(g_shellModes);
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_programModes);
  g_terminal = this;

  writer_ = std::make_unique<ScreenWriter>(caps_);
  // Every cell is written before the writer reads it: no zeroing first.
  frame_ = std::make_unique_for_overwrite<Frame>();
  ReadSize();
  lineDrawing_ = !caps_.smacs.empty() && !caps_.rmacs.empty();
  glyphMask_.fill(-1);
  for (int code = 0; code < 256; ++code)
    glyphs_[static_cast<size_t>(code)] = GlyphOf(static_cast<uint8_t>(code), -1);
  active_ = true;
  g_programMode = 1;
  repaint_ = true;
  UpdateSignalRestore();
  return true;
}

void HostTerminal::ReadSize() {
  struct winsize ws;
  int rows = caps_.height > 0 ? caps_.height : 24, cols = caps_.width > 0 ? caps_.width : 80;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  termRows_ = rows;
  termCols_ = cols;
  writer_->SetTerminalSize(rows, cols);
}

TermCell HostTerminal::GlyphOf(uint8_t code, int mask) const {
  TermCell cell;
  if (utf8_) {
    char32_t ch = mask >= 0 ? BlockGlyph(mask) : Cp437ToUnicode(code);
    std::string bytes;
    AppendUtf8(bytes, ch);
    cell.length = static_cast<uint8_t>(bytes.size());
    std::memcpy(cell.bytes, bytes.data(), bytes.size());
    return cell;
  }
  AsciiGlyph g = mask >= 0 ? AsciiBlockGlyph(mask) : AsciiGlyphOf(code);
  if (g.lineDrawing) {
    if (lineDrawing_ && caps_.acs[static_cast<unsigned char>(g.ch) & 127] != 0)
      cell.lineDrawing = true;
    else
      g.ch = PlainLineDrawing(g.ch);
  }
  cell.bytes[0] = g.ch;
  return cell;
}

int HostTerminal::Rows() const {
  return active_ ? termRows_ : 0;
}
int HostTerminal::Columns() const {
  return active_ ? termCols_ : 0;
}

void HostTerminal::Attach(const VideoMemory* video, const MouseModel* pointer) {
  video_ = video;
  pointer_ = pointer;
  repaint_ = true;
}

void HostTerminal::SetGlyph(uint8_t code, int mask) {
  glyphMask_[code] = mask & 15;
  ++glyphGeneration_;
}

void HostTerminal::ClearGlyphs() {
  glyphMask_.fill(-1);
  ++glyphGeneration_;
}

void HostTerminal::Bell() {
  if (!active_ || suspended_ || stopped_) return;
  Flush();
  WriteAll(STDOUT_FILENO, caps_.bel.empty() ? std::string("\a") : caps_.bel);
}

bool HostTerminal::SupportsMouse() const {
  if (!active_) return false;
  if (!KeyCap("kmous").empty()) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  for (const char* family : {"xterm", "screen", "tmux", "rxvt"})
    if (std::strncmp(term, family, std::strlen(family)) == 0) return true;
  return false;
}

void HostTerminal::AddTerminfoKeys(KeyDecoder& decoder) const {
  if (active_) AddKeySequences(decoder, KeyCap);
}


void HostTerminal::SetMouseReporting(bool on) {
  if (on == mouseReporting_) return;
  mouseReporting_ = on;
  g_mouseOn = on ? 1 : 0;
  if (active_ && !suspended_ && !stopped_) {
    if (on)
      WriteAll(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
    else
      WriteAll(STDOUT_FILENO, kMouseOff, sizeof kMouseOff - 1);
  }
  UpdateSignalRestore();
}

void HostTerminal::CheckSize() {
  if (!active_ || !g_resized) return;
  g_resized = 0;
  ReadSize();
  repaint_ = true;
  UpdateSignalRestore();
}

HostTerminal::Shown HostTerminal::Current() const {
  Shown s;
  s.writes = video_->writes;
  s.rows = video_->rows;
  s.cursorRow = video_->cursorRow;
  s.cursorColumn = video_->cursorColumn;
  if (pointer_ != nullptr && pointer_->Visible()) {
    s.pointerVisible = true;
    s.pointerRow = pointer_->PixelY() / 8 + 1;
    s.pointerColumn = pointer_->PixelX() / 8 + 1;
  }
  s.glyphGeneration = glyphGeneration_;
  return s;
}

bool HostTerminal::Changed() const {
  if (!active_ || suspended_ || stopped_ || video_ == nullptr) return false;
  return g_resized || repaint_ || !everShown_ || !(Current() == shown_);
}

int HostTerminal::WakeFd() const {
  return g_wake[0];
}

void HostTerminal::TakeWake() {
  char buffer[64];
  while (g_wake[0] >= 0 && read(g_wake[0], buffer, sizeof buffer) > 0) {
  }
}

bool HostTerminal::Flush() {
  if (!active_ || suspended_ || stopped_ || video_ == nullptr) return false;
  lastFlushAt_ = MonotonicSeconds();
  CheckSize();
  Shown now = Current();
  if (!repaint_ && everShown_ && now == shown_) return false;
  Draw(now);
  shown_ = now;
  everShown_ = true;
  repaint_ = false;
  ++draws_;
  return true;
}

void HostTerminal::ShowBeforeSlowStep(bool longStepsOnly) {
  // A drawing never takes this long; a search that reads chunk after chunk soon does.
  constexpr double kLongStep = 0.1;
  // Before anything was shown, the reads are start-up's: its cleared screen is not sent ahead
  // of the document's (a line printed at start-up is shown at once all the same).
  if (longStepsOnly && (lastFlushAt_ == 0 || MonotonicSeconds() - lastFlushAt_ < kLongStep))
    return;
  Flush();
}

void HostTerminal::ShowBeforeOpen() {
  if (lastFlushAt_ != 0) Flush();
}

void HostTerminal::Draw(const Shown& now) {
  Frame& f = *frame_;
  const int rows = video_->rows;
  if (repaint_) writer_->Invalidate();
  // The terminal rows that show the virtual screen (host_layout.h), from the top.
  f.rows = std::min(rows, termRows_);
  f.cols = std::min(kColumns, termCols_);
  const bool loaded =
      std::any_of(glyphMask_.begin(), glyphMask_.end(), [](int m) { return m >= 0; });
  for (int row = 1; row <= rows; ++row) {
    int y = TerminalRowOf(row, rows, termRows_);
    if (y == 0 || y > f.rows) continue;
    const Cell* in = video_->cells[row - 1];
    TermCell* out = f.cells[y - 1];
    for (int col = 0; col < f.cols; ++col) {
      out[col] = glyphs_[in[col].ch];
      out[col].pen = in[col].attr;
    }
    if (loaded) {
      for (int col = 0; col < f.cols; ++col) {
        int mask = glyphMask_[in[col].ch];
        if (mask >= 0) {
          out[col] = GlyphOf(in[col].ch, mask);
          out[col].pen = in[col].attr;
        }
      }
    }
    // The pointer shows as its cell in inverted colours.
    if (now.pointerVisible && row == now.pointerRow && now.pointerColumn >= 1 &&
        now.pointerColumn <= f.cols)
      out[now.pointerColumn - 1].pen = static_cast<uint8_t>(in[now.pointerColumn - 1].attr ^ 0x77);
  }
  // The text rows between row 1 and the status row move together: they are the scroll
  // region while the screen is up.
  if (f.rows >= 5) {
    f.regionTop = 2;
    f.regionBottom = f.rows - 1;
  } else {
    f.regionTop = f.regionBottom = 0;
  }
  int cursorY = TerminalRowOf(video_->cursorRow, rows, termRows_);
  int cursorX = std::clamp(video_->cursorColumn, 1, kColumns);
  bool visible = cursorY != 0 && cursorX <= termCols_;
  f.cursorRow = visible ? cursorY : 0;
  f.cursorColumn = cursorX;
  // One buffer for every update, which keeps the room the largest took.
  drawn_.clear();
  writer_->Update(f, drawn_);
  WriteAll(STDOUT_FILENO, drawn_);
}



void HostTerminal::UpdateSignalRestore() {
  if (!active_ || stopped_) return;
  std::string out;
  if (mouseReporting_) out += kMouseOff;
  // A signal may come while the line-drawing set is selected.
  if (lineDrawing_) out += caps_.rmacs;
  ScreenWriter::AppendLeave(caps_, termRows_, termRows_, 1, true, out);
  if (out.size() > sizeof g_restore) out.resize(sizeof g_restore);
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  std::memcpy(g_restore, out.data(), out.size());
  g_restoreLength = static_cast<sig_atomic_t>(out.size());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace kivo
