// The pty harness: forkpty starts the program, every byte it writes goes to libvterm and to
// the raw record; the child is always reaped (killed if still running) before the master closes.
#include "harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace kivo::e2e {

std::string ProgramPath(std::string_view name) {
  return std::string(KIVO_E2E_PROGRAMS) + "/" + std::string(name);
}

std::string ViewerPath() {
  return std::string(KIVO_BINARY_DIR) + "/kivo-guide";
}

std::string FileViewerPath() {
  return std::string(KIVO_BINARY_DIR) + "/kivo";
}

std::string ExitStatus::Describe() const {
  if (exited) return "exit status " + std::to_string(code);
  return std::string("killed by signal ") + strsignal(signal);
}

std::string TerminalModes::Describe() const {
  std::string s;
  s += canonical ? "ICANON " : "no-ICANON ";
  s += echo ? "ECHO " : "no-ECHO ";
  s += cursorVisible ? "cursor-visible " : "cursor-hidden ";
  s += "mouse=" + std::to_string(mouseMode) + " ";
  s += altScreen ? "alternate-screen" : "normal-screen";
  return s;
}

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point Deadline(double seconds) {
  return SteadyClock::now() +
         std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

int MillisLeft(SteadyClock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int ColorIndex(const VTermColor& c) {
  if (c.type & VTERM_COLOR_DEFAULT_MASK) return kDefaultColor;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return kRgbColor;
}

// The environment the program starts with: a plain xterm session plus the sanitizer
// settings of the test run, then the test's own additions.
std::vector<std::string> BuildEnvironment(const LaunchOptions& options) {
  std::map<std::string, std::string> env;
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  const char* path = getenv("PATH");
  env["PATH"] = path ? path : "/usr/bin:/bin";
  if (const char* home = getenv("HOME")) env["HOME"] = home;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = getenv(name)) env[name] = value;
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// What /proc tells of a process at one moment.
struct ProcessSample {
  bool gone = true;     // no such process any more
  char state = '?';     // R running, S sleeping, D disk wait, T stopped, Z zombie, ...
  long voluntary = -1;  // voluntary context switches: one more each time it goes to sleep
  long syscall = -2;    // the system call it sleeps in; -1 none, -2 unknown
};

std::string ReadProcFile(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

long NumberAfter(const std::string& text, const char* label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return strtol(text.c_str() + at + strlen(label), nullptr, 10);
}

ProcessSample Sample(pid_t pid) {
  ProcessSample s;
  std::string dir = "/proc/" + std::to_string(pid);
  std::string status = ReadProcFile(dir + "/status");
  size_t at = status.find("State:");
  if (at == std::string::npos) return s;
  s.gone = false;
  at = status.find_first_not_of(" \t", at + 6);
  if (at != std::string::npos) s.state = status[at];
  s.voluntary = NumberAfter(status, "\nvoluntary_ctxt_switches:");
  // "running", or the call's number and arguments; unreadable without ptrace rights.
  std::string call = ReadProcFile(dir + "/syscall");
  if (!call.empty() && call.compare(0, 7, "running") != 0)
    s.syscall = strtol(call.c_str(), nullptr, 10);
  return s;
}

// A sleep in which the process still has output to hand over: a write to the terminal, or
// an ioctl (tcdrain waits for the output to be read).
bool WaitsToWrite(long call) {
  switch (call) {
    case SYS_write:
    case SYS_writev:
    case SYS_pwrite64:
    case SYS_pwritev:
    case SYS_ioctl:
      return true;
    default:
      return false;
  }
}

bool Asleep(const ProcessSample& s) {
  if (s.gone) return true;
  switch (s.state) {
    case 'Z':
    case 'X':
    case 'T':
    case 't':
      return true;
    case 'S':
      return s.syscall != -1 && !WaitsToWrite(s.syscall);
    default:
      return false;  // running, or in an uninterruptible wait that ends by itself
  }
}

}  // namespace

// libvterm calls back through these: terminal properties (cursor, mouse, alternate screen)
// and the answers a terminal gives to queries, which go back to the program.
struct TerminalCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* t = static_cast<Terminal*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        t->cursorVisible_ = value->boolean;
        break;
      case VTERM_PROP_MOUSE:
        t->mouseMode_ = value->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        t->altScreen_ = value->boolean;
        break;
      default:
        break;
    }
    return 1;
  }

  static void Output(const char* bytes, size_t count, void* user) {
    auto* t = static_cast<Terminal*>(user);
    while (count > 0 && t->master_ >= 0) {
      ssize_t n = write(t->master_, bytes, count);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      bytes += n;
      count -= static_cast<size_t>(n);
    }
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                          // damage
    nullptr,                          // moverect
    nullptr,                          // movecursor
    &TerminalCallbacks::SetTermProp,  // settermprop
    nullptr,                          // bell
    nullptr,                          // resize
    nullptr,                          // sb_pushline
    nullptr,                          // sb_popline
};
}  // namespace

Terminal::Terminal(std::vector<std::string> argv, LaunchOptions options)
    : rows_(options.rows), cols_(options.cols) {
  if (argv.empty()) throw std::invalid_argument("Terminal: no program");
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &TerminalCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);

  // Everything the child needs is prepared before the fork.
  std::vector<std::string> envStrings = BuildEnvironment(options);
  std::vector<char*> childArgv;
  for (auto& a : argv) childArgv.push_back(a.data());
  childArgv.push_back(nullptr);
  std::vector<char*> childEnv;
  for (auto& e : envStrings) childEnv.push_back(e.data());
  childEnv.push_back(nullptr);
  const char* dir = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + strerror(errno));
  if (pid_ == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
    if (dir && chdir(dir) != 0) _exit(126);
    execve(childArgv[0], childArgv.data(), childEnv.data());
    _exit(127);
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  char name[128];
  if (ptsname_r(master_, name, sizeof name) == 0) slaveName_ = name;
}

bool Terminal::InputPending() {
  if (slaveName_.empty()) return false;
  int fd = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A poll of the program's side first hands over what is still on its way there (and wakes
  // the program for it), then tells whether anything sent is still unread.
  pollfd p{fd, POLLIN, 0};
  bool pending = poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  close(fd);
  return pending;
}

Terminal::~Terminal() {
  if (!status_ && pid_ > 0) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (vt_) vterm_free(vt_);
}

void Terminal::Feed(const char* bytes, size_t count) {
  output_.append(bytes, count);
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    Track(static_cast<unsigned char>(bytes[i]));
    if (pendingSize_ && AtBoundary()) {
      vterm_input_write(vt_, bytes + start, i + 1 - start);
      start = i + 1;
      ApplySize();
    }
  }
  vterm_input_write(vt_, bytes + start, count - start);
}

// Where the output stands between escape sequences and UTF-8 characters, so that the
// terminal's own reset on a resize is never put inside one.
void Terminal::Track(unsigned char c) {
  if (c == 0x18 || c == 0x1A) {  // CAN and SUB end any sequence
    parse_ = Parse::Ground;
    utf8Left_ = 0;
    return;
  }
  switch (parse_) {
    case Parse::Ground:
      if (c == 0x1B) {
        parse_ = Parse::Escape;
        utf8Left_ = 0;
      } else if (c >= 0xC0 && c <= 0xF7) {
        utf8Left_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      } else if (c >= 0x80 && c <= 0xBF && utf8Left_ > 0) {
        --utf8Left_;
      } else {
        utf8Left_ = 0;
      }
      break;
    case Parse::Escape:
      if (c == '[')
        parse_ = Parse::Csi;
      else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X')
        parse_ = Parse::String;
      else if (c >= 0x20 && c <= 0x2F)
        parse_ = Parse::Intermediate;
      else if (c != 0x1B)
        parse_ = Parse::Ground;
      break;
    case Parse::Intermediate:
      if (c == 0x1B)
        parse_ = Parse::Escape;
      else if (c < 0x20 || c > 0x2F)
        parse_ = Parse::Ground;
      break;
    case Parse::Csi:
      if (c == 0x1B)
        parse_ = Parse::Escape;
      else if (c >= 0x40 && c <= 0x7E)
        parse_ = Parse::Ground;
      break;
    case Parse::String:
      if (c == 0x07)
        parse_ = Parse::Ground;
      else if (c == 0x1B)
        parse_ = Parse::StringEscape;
      break;
    case Parse::StringEscape:
      parse_ = Parse::Escape;
      if (c == '\\')
        parse_ = Parse::Ground;
      else
        Track(c);
      break;
  }
}

bool Terminal::AtBoundary() const {
  return parse_ == Parse::Ground && utf8Left_ == 0;
}

// A terminal that changes size resets its scrolling region to the whole screen (xterm, VTE
// and tmux do); libvterm does not, and scrolls a region left below the new last row with a
// negative length. The cursor stays where it was.
void Terminal::ApplySize() {
  auto [rows, cols] = *pendingSize_;
  pendingSize_.reset();
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  std::string reset =
      "\x1b[r\x1b[" + std::to_string(pos.row + 1) + ";" + std::to_string(pos.col + 1) + "H";
  vterm_input_write(vt_, reset.data(), reset.size());
}

bool Terminal::ReadOnce(int waitMillis) {
  if (closed_) return false;
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, waitMillis);
  if (ready <= 0) return true;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      Feed(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    // EIO (or end of file): every descriptor of the program's side is closed.
    closed_ = true;
    return false;
  }
}

void Terminal::Pump() {
  ReadOnce(0);
}

void Terminal::Drain() {
  // A read, unlike a poll of the descriptor, first moves along what the kernel still holds
  // on its way from the program's side, so "nothing to read" means nothing was written.
  char buffer[65536];
  while (!closed_) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      Feed(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    closed_ = true;
  }
}

bool Terminal::Settled() {
  if (closed_) return true;
  if (status_) {
    Drain();
    return true;  // ended; a process it left behind is not watched
  }
  // Everything sent has been read; then asleep before and after its output was taken in,
  // without a sleep in between: it wrote nothing meanwhile, so all it wrote is on the screen.
  // A program that has ended or is stopped reads nothing more, whatever was sent.
  ProcessSample before = Sample(pid_);
  bool reading = !before.gone && before.state != 'Z' && before.state != 'X' &&
                 before.state != 'T' && before.state != 't';
  if (!Asleep(before) || (reading && InputPending())) {
    Drain();
    return false;
  }
  Drain();
  ProcessSample after = Sample(pid_);
  if (before.gone || after.gone) return true;
  return Asleep(after) && after.state == before.state && after.voluntary == before.voluntary &&
         after.syscall == before.syscall;
}

bool Terminal::WaitUntilSeen(const std::function<bool()>& predicate, double timeoutSeconds) {
  auto deadline = Deadline(timeoutSeconds);
  for (;;) {
    ReadOnce(0);
    if (predicate()) return true;
    int left = MillisLeft(deadline);
    if (left == 0) return false;
    if (closed_) {
      // Nothing more can arrive; the screen is final.
      return predicate();
    }
    ReadOnce(left < 20 ? left : 20);
  }
}

bool Terminal::WaitUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
  auto deadline = Deadline(timeoutSeconds);
  for (;;) {
    ReadOnce(0);
    bool shown = predicate();
    if (shown && Settled() && predicate()) return true;
    int left = MillisLeft(deadline);
    if (left == 0) return false;
    if (closed_) return predicate();  // nothing more can arrive; the screen is final
    // Output; or, when only the settling is missing, a moment for the program to go on.
    int wait = shown ? 2 : 20;
    ReadOnce(left < wait ? left : wait);
  }
}

bool Terminal::WaitSettled(double timeoutSeconds) {
  return WaitUntil([] { return true; }, timeoutSeconds);
}

bool Terminal::HasText(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row)
    if (RowText(row).find(text) != std::string::npos) return true;
  return false;
}

bool Terminal::WaitForText(std::string_view text, double timeoutSeconds) {
  return WaitUntil([&] { return HasText(text); }, timeoutSeconds);
}

namespace {
// Characters of UTF-8 text: every byte but the continuation bytes.
size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

bool Terminal::WaitForRow(int row, std::string_view text, double timeoutSeconds) {
  std::string whole(text);
  size_t length = Utf8Length(text);
  if (length < static_cast<size_t>(cols_)) whole.append(static_cast<size_t>(cols_) - length, ' ');
  return WaitUntil([&] { return RowText(row) == whole; }, timeoutSeconds);
}

std::string Terminal::RowText(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
    if (cell.chars[0] == 0xFFFFFFFFu) continue;  // right half of a wide character
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      AppendUtf8(out, cell.chars[i]);
  }
  return out;
}

std::string Terminal::ScreenText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += RowText(row) + "\n";
  return out;
}

ScreenCell Terminal::CellAt(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  ScreenCell out;
  out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.fg = ColorIndex(cell.fg);
  out.bg = ColorIndex(cell.bg);
  out.bold = cell.attrs.bold;
  out.blink = cell.attrs.blink;
  out.reverse = cell.attrs.reverse;
  return out;
}

std::pair<int, int> Terminal::CursorPos() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return {pos.row + 1, pos.col + 1};
}

void Terminal::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The program is not reading yet: take in its output meanwhile.
        ReadOnce(10);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Terminal::Resize(int rows, int cols) {
  // The screen takes the size at once, or at the end of the sequence the output is in.
  pendingSize_ = std::make_pair(rows, cols);
  if (AtBoundary()) ApplySize();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
}

void Terminal::Signal(int sig) {
  if (!status_ && pid_ > 0) kill(pid_, sig);
}

bool Terminal::Running() {
  if (status_) return false;
  int raw = 0;
  pid_t r = waitpid(pid_, &raw, WNOHANG);
  if (r != pid_) return true;
  ExitStatus s;
  s.exited = WIFEXITED(raw);
  s.code = s.exited ? WEXITSTATUS(raw) : 0;
  s.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  status_ = s;
  return false;
}

std::optional<ExitStatus> Terminal::WaitExit(double timeoutSeconds) {
  auto deadline = Deadline(timeoutSeconds);
  while (Running()) {
    if (MillisLeft(deadline) == 0) return std::nullopt;
    ReadOnce(20);
  }
  // The rest of the output: until the program's side is closed, or a little while when a
  // process it left behind still holds the terminal.
  auto drain = Deadline(2);
  while (!closed_ && MillisLeft(drain) > 0) ReadOnce(20);
  return status_;
}

TerminalModes Terminal::Modes() const {
  TerminalModes m;
  termios t{};
  if (tcgetattr(master_, &t) == 0) {
    m.canonical = (t.c_lflag & ICANON) != 0;
    m.echo = (t.c_lflag & ECHO) != 0;
  }
  m.cursorVisible = cursorVisible_;
  m.mouseMode = mouseMode_;
  m.altScreen = altScreen_;
  return m;
}

std::string StrayControls(const std::string& output) {
  std::string found;
  for (size_t i = 0; i < output.size();) {
    auto b = static_cast<uint8_t>(output[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t c = b;
    if (extra > 0 && i + static_cast<size_t>(extra) < output.size()) {
      c = b & (0x3Fu >> extra);
      for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<uint8_t>(output[i + k]) & 0x3Fu);
    } else {
      extra = 0;  // a lone byte of 80h and above stands for itself
    }
    i += static_cast<size_t>(extra) + 1;
    bool terminalOwn = c == 0x1B || c == '\r' || c == '\n' || c == '\b' || c == '\t';
    if ((c < 0x20 && !terminalOwn) || (c >= 0x7F && c <= 0x9F)) {
      if (!found.empty()) found += ' ';
      found += std::to_string(c);
    }
  }
  return found;
}

PipedRun RunWithPipes(std::vector<std::string> argv, double timeoutSeconds,
                      const std::string& workingDirectory) {
  PipedRun run;
  std::vector<std::string> envStrings = BuildEnvironment(LaunchOptions{});
  std::vector<char*> childArgv;
  for (auto& a : argv) childArgv.push_back(a.data());
  childArgv.push_back(nullptr);
  std::vector<char*> childEnv;
  for (auto& e : envStrings) childEnv.push_back(e.data());
  childEnv.push_back(nullptr);
  const char* dir = workingDirectory.empty() ? nullptr : workingDirectory.c_str();

  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + strerror(errno));
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  if (pid == 0) {
    setsid();  // no controlling terminal
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
    if (dir && chdir(dir) != 0) _exit(126);
    execve(childArgv[0], childArgv.data(), childEnv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  auto deadline = Deadline(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int openPipes = 2;
  while (openPipes > 0) {
    int left = MillisLeft(deadline);
    if (left == 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  run.status.exited = WIFEXITED(raw);
  run.status.code = run.status.exited ? WEXITSTATUS(raw) : 0;
  run.status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  return run;
}

namespace keys {

std::string Alt(char c) {
  return std::string("\x1b") + c;
}

namespace {
std::string Sgr(int code, int row, int col, char final) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         final;
}
}  // namespace

std::string MousePress(int button, int row, int col) {
  return Sgr(button, row, col, 'M');
}
std::string MouseRelease(int button, int row, int col) {
  return Sgr(button, row, col, 'm');
}
std::string MouseMove(int row, int col) {
  return Sgr(35, row, col, 'M');
}

std::string Click(MouseEncoding encoding, int button, int row, int col) {
  if (encoding == MouseEncoding::kSgr)
    return MousePress(button, row, col) + MouseRelease(button, row, col);
  auto x10 = [&](int code) {
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + col) +
           static_cast<char>(32 + row);
  };
  return x10(button) + x10(3);
}

}  // namespace keys

std::pair<int, int> LastScrollRegion(const std::string& output, int rows) {
  std::pair<int, int> region{1, rows};
  for (size_t i = 0; i + 2 < output.size(); ++i) {
    if (output[i] != '\x1b' || output[i + 1] != '[') continue;
    size_t j = i + 2;
    std::string params;
    while (j < output.size() && ((output[j] >= '0' && output[j] <= '9') || output[j] == ';'))
      params += output[j++];
    if (j >= output.size() || output[j] != 'r') continue;
    size_t semicolon = params.find(';');
    if (params.empty()) {
      region = {1, rows};
    } else if (semicolon != std::string::npos) {
      region = {std::stoi(params.substr(0, semicolon)), std::stoi(params.substr(semicolon + 1))};
    }
  }
  return region;
}

}  // namespace kivo::e2e
