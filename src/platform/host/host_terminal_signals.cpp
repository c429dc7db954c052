// The terminal's signal handlers and the state they reach (host_terminal_signals.h).
#include "platform/host/host_terminal_signals.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/host_terminal.h"

namespace kivo {
namespace tty {

HostTerminal* g_terminal = nullptr;
struct termios g_shellModes;
struct termios g_programModes;
volatile sig_atomic_t g_haveModes = 0;
volatile sig_atomic_t g_programMode = 0;  // the program's raw mode is in force
volatile sig_atomic_t g_mouseOn = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};  // the self-pipe that ends the keyboard's wait
char g_restore[512];
volatile sig_atomic_t g_restoreLength = 0;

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

}  // namespace tty

namespace {

using namespace tty;

bool g_handlersInstalled = false;

// Ends the keyboard's wait.
void Wake() {
  if (g_wake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_wake[1], &byte, 1);
    (void)ignored;
  }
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

}  // namespace

namespace tty {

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

}  // namespace tty

void RestoreTerminalForFault() {
  RestoreFromSignal();
  g_programMode = 0;
}

}  // namespace kivo
