// The terminal under ncursesw. The alternate screen is never kept (the last screen stays
// when the program ends), output happens only when video memory, the cursor or the pointer
// changed, and every way out (end, failure, signal, exit) restores the terminal's modes.
#include "platform/host/host_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_glyphs.h"
#include "platform/host/host_key_decoder.h"
#include "platform/host/host_layout.h"

// curses and terminfo define many lower-case macros (lines, columns, bell, ...): they come
// last, and the code below avoids those names.
#include <curses.h>
#include <term.h>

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
double g_lastFlushAt = 0;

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

// Installed before curses starts, so that curses keeps its own handlers out.
void InstallHandlers() {
  if (g_handlersInstalled) return;
  g_handlersInstalled = true;
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  sigemptyset(&act.sa_mask);
  act.sa_handler = OnEndingSignal;
  auto takeOver = [&act](int signo) {
    struct sigaction old;
    if (sigaction(signo, nullptr, &old) != 0) return;
    // A signal ignored from the start (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    g_previous[signo] = old;
    sigaction(signo, &act, nullptr);
  };
  for (int signo : kEndingSignals) takeOver(signo);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) takeOver(signo);
  act.sa_handler = OnResize;
  sigaction(SIGWINCH, &act, nullptr);
  act.sa_handler = OnStopSignal;
  sigaction(SIGTSTP, &act, nullptr);
  std::atexit(OnExit);
}

std::string g_collected;
int Collect(int c) {
  g_collected += static_cast<char>(c);
  return c;
}

bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
         capability[0] != '\0';
}

// PC colour order to the terminal's.
short CursesColour(int pc) {
  static constexpr short kBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(kBase[pc & 7] + ((pc & 8) ? 8 : 0));
}

}  // namespace

HostTerminal::~HostTerminal() {
  Stop();
  if (g_terminal == this) g_terminal = nullptr;
}

std::string HostTerminal::TerminalString(const char* capability, int row, int column) const {
  if (!Present(capability)) return "";
  const char* text = capability;
  if (row >= 0) text = tiparm(capability, row, column);
  if (text == nullptr) return "";
  g_collected.clear();
  tputs(text, 1, Collect);
  return g_collected;
}

bool HostTerminal::Start() {
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  hasTty_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  if (!hasTty_) return false;
  if (tcgetattr(STDIN_FILENO, &g_shellModes) == 0) g_haveModes = 1;
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  InstallHandlers();

  // One full buffer, so that a screen update leaves in one write instead of one per row.
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return false;
  if (!Present(cursor_address)) {  // a terminal that cannot place the cursor cannot show a screen
    endwin();
    delscreen(screen);
    return false;
  }
  g_terminal = this;
  // curses switches to the alternate screen as it starts; switch straight back (curses only
  // does it again after endwin, which is never used here), so the last screen stays.
  std::string leaveAlternate = TerminalString(exit_ca_mode);
  bool alternate = Present(enter_ca_mode);
  raw();
  noecho();
  nonl();
  typeahead(-1);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  SetupColours();
  if (alternate) {
    doupdate();
    WriteAll(STDOUT_FILENO, leaveAlternate);
  }
  clearok(curscr, TRUE);
  def_prog_mode();
  if (tcgetattr(STDIN_FILENO, &g_programModes) != 0) g_haveModes = 0;

  glyphMask_.fill(-1);
  for (int code = 0; code < 256; ++code) {
    char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(code));
    // A glyph the terminal would not show one column wide takes its ASCII stand-in.
    unicode_[static_cast<size_t>(code)] = utf8_ && wcwidth(static_cast<wchar_t>(ch)) == 1 ? ch : 0;
  }
  active_ = true;
  g_programMode = 1;
  repaint_ = true;
  UpdateSignalRestore();
  return true;
}

void HostTerminal::SetupColours() {
  if (!has_colors() || start_color() == ERR) return;
  // Every cell is drawn with a pair of its own; pair 0 is then the terminal's own colours,
  // which makes the reset after each update the short "original pair".
  use_default_colors();
  pairCount_ = COLOR_PAIRS;
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    sixteen_ = true;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + bg * 16 + fg), CursesColour(fg), CursesColour(bg));
  } else if (COLORS >= 8 && COLOR_PAIRS > 1) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (1 + bg * 8 + fg < COLOR_PAIRS)
          init_pair(static_cast<short>(1 + bg * 8 + fg), CursesColour(fg), CursesColour(bg));
  } else {
    return;
  }
  colour_ = true;
}

int HostTerminal::PairOf(int fg, int bg) const {
  int pair = sixteen_ ? 1 + bg * 16 + fg : 1 + bg * 8 + (fg & 7);
  return pair < pairCount_ ? pair : 0;
}

int HostTerminal::Rows() const {
  return active_ ? LINES : 0;
}
int HostTerminal::Columns() const {
  return active_ ? COLS : 0;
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
  if (active_ && !suspended_ && !stopped_) beep();
}

bool HostTerminal::SupportsMouse() const {
  if (!active_) return false;
  if (Present(tigetstr("kmous"))) return true;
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
    const char* bytes = tigetstr(key.name);
    if (Present(bytes)) decoder.AddSequence(bytes, ExtendedKey(key.scan));
  }
}

void HostTerminal::SetMouseReporting(bool on) {
  if (on == mouseReporting_) return;
  mouseReporting_ = on;
  g_mouseOn = on ? 1 : 0;
  if (active_ && !suspended_ && !stopped_) {
    doupdate();  // curses' own output first, then the switch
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
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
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
  g_lastFlushAt = MonotonicSeconds();
  CheckSize();
  Shown now = Current();
  if (!repaint_ && everShown_ && now == shown_) return false;
  Draw();
  shown_ = now;
  everShown_ = true;
  repaint_ = false;
  ++draws_;
  return true;
}

void ShowScreenBeforeSlowStep(bool longStepsOnly) {
  if (g_terminal == nullptr) return;
  // A drawing never takes this long; a search that reads chunk after chunk soon does.
  constexpr double kLongStep = 0.1;
  if (longStepsOnly && MonotonicSeconds() - g_lastFlushAt < kLongStep) return;
  g_terminal->Flush();
}

void HostTerminal::DrawCell(int y, int x, Cell cell, bool pointer) {
  uint8_t attr = pointer ? static_cast<uint8_t>(cell.attr ^ 0x77) : cell.attr;
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  attr_t look = (attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colour_) {
    pair = static_cast<short>(PairOf(fg, bg));
    if (!sixteen_ && (fg & 8)) look |= A_BOLD;
  }
  if (pair == 0) {  // no colours: reverse for a lit background, bold for bright text
    if (bg != 0) look |= A_REVERSE;
    if (fg & 8) look |= A_BOLD;
  }
  int mask = glyphMask_[cell.ch];
  if (utf8_) {
    char32_t ch = mask >= 0 ? BlockGlyph(mask) : unicode_[cell.ch];
    if (ch != 0) {
      wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
      cchar_t cc;
      setcchar(&cc, text, look, pair, nullptr);
      mvwadd_wch(stdscr, y, x, &cc);
      return;
    }
  }
  AsciiGlyph g = mask >= 0 ? AsciiBlockGlyph(mask) : AsciiGlyphOf(cell.ch);
  chtype ch = g.lineDrawing ? NCURSES_ACS(g.ch) : static_cast<chtype>(static_cast<uint8_t>(g.ch));
  mvwaddch(stdscr, y, x, ch | look | static_cast<chtype>(COLOR_PAIR(pair)));
}

void HostTerminal::Draw() {
  int termRows = LINES;
  int termCols = COLS;
  int rows = video_->rows;
  Shown now = Current();
  werase(stdscr);
  int width = std::min(kColumns, termCols);
  for (int row = 1; row <= rows; ++row) {
    int y = TerminalRowOf(row, rows, termRows);
    if (y == 0) continue;
    for (int col = 1; col <= width; ++col) {
      bool pointer = now.pointerVisible && row == now.pointerRow && col == now.pointerColumn;
      DrawCell(y - 1, col - 1, video_->At(row, col), pointer);
    }
  }
  int cursorY = TerminalRowOf(video_->cursorRow, rows, termRows);
  int cursorX = std::clamp(video_->cursorColumn, 1, kColumns);
  bool visible = cursorY != 0 && cursorX <= termCols;
  if (visible) wmove(stdscr, cursorY - 1, cursorX - 1);
  if (cursorShown_ != (visible ? 1 : 0)) {
    curs_set(visible ? 1 : 0);
    cursorShown_ = visible ? 1 : 0;
  }
  if (repaint_) clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void HostTerminal::LeaveProgramMode(int row, int column, bool clearRow) {
  curs_set(1);
  cursorShown_ = -1;
  std::string out;
  if (mouseReporting_) out += kMouseOff;
  out += TerminalString(orig_pair);
  out += TerminalString(exit_attribute_mode);
  out += TerminalString(cursor_address, row - 1, column - 1);
  if (clearRow) out += TerminalString(clr_eol);
  WriteAll(STDOUT_FILENO, out);
  reset_shell_mode();
  g_programMode = 0;
}

// Where the console cursor is on the terminal; the bottom row when its row is hidden.
void HostTerminal::ConsoleCursorCell(int& row, int& column) const {
  row = LINES;
  column = 1;
  if (video_ == nullptr) return;
  int y = TerminalRowOf(video_->cursorRow, video_->rows, LINES);
  if (y != 0) row = y;
  column = std::clamp(std::min(video_->cursorColumn, kColumns), 1, std::max(COLS, 1));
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
  reset_prog_mode();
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
  int below = LINES;
  if (video_ != nullptr) {
    int last = TerminalRowOf(video_->rows, video_->rows, LINES);
    if (last > 0) below = last + 1;
  }
  if (below <= LINES) {
    LeaveProgramMode(below, 1, true);
  } else {
    LeaveProgramMode(LINES, 1, false);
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
  out += TerminalString(orig_pair);
  out += TerminalString(exit_attribute_mode);
  out += TerminalString(cursor_normal);
  out += TerminalString(cursor_address, LINES - 1, 0);
  out += TerminalString(clr_eol);
  if (out.size() > sizeof g_restore) out.resize(sizeof g_restore);
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  std::memcpy(g_restore, out.data(), out.size());
  g_restoreLength = static_cast<sig_atomic_t>(out.size());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace kivo
