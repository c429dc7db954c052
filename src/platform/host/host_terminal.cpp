// The terminal through our own writer over terminfo. The alternate screen is never used (the
// last screen stays when the program ends), output happens only when video memory, the cursor
// or the pointer changed, one write() per update, and every way out (end, failure, signal,
// exit) restores the terminal's modes and its whole-screen scroll region.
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

namespace kivo {

namespace {

constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1003l\x1b[?1006l";

// State the signal handlers reach. The restore text is rebuilt with signals blocked.
HostTerminal* g_terminal = nullptr;
struct termios g_shellModes;
struct termios g_programModes;
volatile sig_atomic_t g_haveModes = 0;
volatile sig_atomic_t g_programMode = 0;  // the program's raw mode is in force
volatile sig_atomic_t g_mouseOn = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};  // the self-pipe that ends the keyboard's wait

void Wake() {
  if (g_wake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_wake[1], &byte, 1);
    (void)ignored;
  }
}
char g_restore[512];
volatile sig_atomic_t g_restoreLength = 0;
bool g_handlersInstalled = false;

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
}

void WriteAll(int fd, const std::string& s) {
  WriteAll(fd, s.data(), s.size());
}

// Puts the terminal back with async-signal-safe calls only.
void RestoreFromSignal() {
  if (!g_programMode) return;
  WriteAll(STDOUT_FILENO, g_restore, static_cast<size_t>(g_restoreLength));
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shellModes);
}

// Signals whose default action ends the process (some with a core dump). SIGPIPE and
// SIGXFSZ are ignored instead (HostDos): a write then fails and the run ends with its
// failure line. SIGINT and SIGQUIT reach the program only from outside, as raw mode turns
// the keys off.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGIO,  SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The action each ending signal had before ours: the end of the run takes it again.
struct sigaction g_previous[NSIG];

extern "C" void OnEndingSignal(int signo) {
  RestoreFromSignal();
  // End the way the signal ends a process (the status and any core dump tell the truth):
  // its earlier action again, and the signal sent again, taken once this handler returns.
  sigaction(signo, &g_previous[signo], nullptr);
  raise(signo);
}

extern "C" void OnResize(int) {
  int savedErrno = errno;
  g_resized = 1;
  Wake();
  errno = savedErrno;
}

extern "C" void OnStopSignal(int) {
  int savedErrno = errno;
  bool wasProgram = g_programMode != 0;
  RestoreFromSignal();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until SIGCONT
  struct sigaction again;
  std::memset(&again, 0, sizeof again);
  again.sa_handler = OnStopSignal;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  if (wasProgram) {
    if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_programModes);
    if (g_mouseOn) WriteAll(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
    g_resized = 1;  // repaint everything on the next flush
    Wake();
  }
  errno = savedErrno;
}

void OnExit() {
  if (g_terminal) g_terminal->Stop();
}

void InstallHandlers() {
  if (g_handlersInstalled) return;
  g_handlersInstalled = true;
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  sigemptyset(&act.sa_mask);
  act.sa_handler = OnEndingSignal;
  auto takeOver = [&act](int signo) {
    struct sigaction old;
    if (sigaction(signo, &act, &old) != 0) return;
    g_previous[signo] = old;
    // A signal ignored from the start (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) sigaction(signo, &old, nullptr);
  };
  for (int signo : kEndingSignals) takeOver(signo);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) takeOver(signo);
  act.sa_handler = OnResize;
  sigaction(SIGWINCH, &act, nullptr);
  act.sa_handler = OnStopSignal;
  sigaction(SIGTSTP, &act, nullptr);
  std::atexit(OnExit);
}

// The character set from the environment, as the C library would take it: LC_ALL, else
// LC_CTYPE, else LANG. Read directly, so that no locale needs loading.
bool Utf8Locale() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') break;
  }
  if (value == nullptr) return false;
  std::string lower;
  for (const char* p = value; *p != '\0'; ++p)
    lower += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// Raw mode as the viewer needs it: keys one by one (Ctrl-F, Ctrl-P and Ctrl-C included), no
// echo, CR as CR; output bytes go out as they are (a line feed never adds a carriage return).
struct termios ProgramModes(const struct termios& shell) {
  struct termios t = shell;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK));
  t.c_oflag &= static_cast<tcflag_t>(~OPOST);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// ASCII for a line-drawing letter on a terminal without that set.
char PlainLineDrawing(char letter) {
  switch (letter) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
      return ':';
    case '0':
      return '#';
    case 'f':
      return '\'';
    case 'g':
      return '#';
    case 'z':
      return '>';
    case 'y':
      return '<';
    case '{':
      return '*';
    case '}':
      return 'f';
    default:
      return '+';
  }
}

}  // namespace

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
  if (!active_) return;
  struct Named {
    const char* name;
    int scan;
  };
  static constexpr Named kKeys[] = {
      {"kcuu1", 72},  {"kcud1", 80},  {"kcub1", 75},  {"kcuf1", 77}, {"kpp", 73},   {"knp", 81},
      {"khome", 71},  {"kend", 79},   {"kich1", 82},  {"kdch1", 83}, {"kcbt", 15},  {"kf1", 59},
      {"kf2", 60},    {"kf3", 61},    {"kf4", 62},    {"kf5", 63},   {"kf6", 64},   {"kf7", 65},
      {"kf8", 66},    {"kf9", 67},    {"kf10", 68},   {"kf11", 133}, {"kf12", 134}, {"kLFT5", 115},
      {"kRIT5", 116}, {"kNXT5", 118}, {"kPRV5", 132},
  };
  for (const Named& key : kKeys) {
    std::string bytes = KeyCap(key.name);
    if (!bytes.empty()) decoder.AddSequence(bytes, ExtendedKey(key.scan));
  }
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

void RestoreTerminalForFault() {
  RestoreFromSignal();
  g_programMode = 0;
}

void HostTerminal::LeaveProgramMode(int row, int column, bool clearRow) {
  std::string out;
  if (mouseReporting_) out += kMouseOff;
  writer_->Leave(out, row, column, clearRow);
  WriteAll(STDOUT_FILENO, out);
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shellModes);
  g_programMode = 0;
}

// Where the console cursor is on the terminal; the bottom row when its row is hidden.
void HostTerminal::ConsoleCursorCell(int& row, int& column) const {
  row = termRows_;
  column = 1;
  if (video_ == nullptr) return;
  int y = TerminalRowOf(video_->cursorRow, video_->rows, termRows_);
  if (y != 0) row = y;
  column = std::clamp(std::min(video_->cursorColumn, kColumns), 1, std::max(termCols_, 1));
}

void HostTerminal::Suspend() {
  if (!active_ || suspended_ || stopped_) return;
  Flush();
  int row, column;
  ConsoleCursorCell(row, column);
  LeaveProgramMode(row, column, false);
  suspended_ = true;
}

void HostTerminal::Resume() {
  if (!active_ || !suspended_ || stopped_) return;
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_programModes);
  suspended_ = false;
  g_programMode = 1;
  if (mouseReporting_) WriteAll(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
  g_resized = 1;  // the size may have changed while the other program ran
  repaint_ = true;
}

void HostTerminal::Stop() {
  if (!active_ || stopped_) return;
  if (!suspended_) {
    Flush();
    int row, column;
    ConsoleCursorCell(row, column);
    LeaveProgramMode(row, column, false);
  }
  stopped_ = true;
  g_restoreLength = 0;
}

void HostTerminal::StopForMessage() {
  if (!active_ || stopped_) return;
  if (!suspended_) Flush();
  // The screen stays as it is, status row included; the line that follows goes on the row
  // below the screen, which only a terminal no taller than the screen makes by scrolling.
  int below = termRows_ + 1;
  if (video_ != nullptr) {
    int last = TerminalRowOf(video_->rows, video_->rows, termRows_);
    if (last > 0) below = last + 1;
  }
  if (suspended_) {
    // The shell had the terminal: its modes are in force already.
  } else if (below <= termRows_) {
    LeaveProgramMode(below, 1, true);
  } else {
    LeaveProgramMode(termRows_, 1, false);
    WriteAll(STDOUT_FILENO, "\n");
  }
  stopped_ = true;
  g_restoreLength = 0;
}

void HostTerminal::InputGone() {
  StopForMessage();
  _exit(128 + SIGHUP);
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
