// The pty harness: forkpty starts the program, every byte it writes goes to libvterm and to
// the raw record; the child is always reaped (killed if still running) before the master closes.
#include "harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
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
  vterm_input_write(vt_, bytes, count);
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

bool Terminal::WaitUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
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

bool Terminal::HasText(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row)
    if (RowText(row).find(text) != std::string::npos) return true;
  return false;
}

bool Terminal::WaitForText(std::string_view text, double timeoutSeconds) {
  return WaitUntil([&] { return HasText(text); }, timeoutSeconds);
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
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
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
