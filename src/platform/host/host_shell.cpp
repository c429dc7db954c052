// Runs the shell with no arguments and waits for it. Only the environment names the shell; a
// shell that cannot be started is a run-time failure, reported after the terminal is back.
#include "platform/host/host_shell.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kivo {

namespace {

constexpr uint16_t kShellPlace = 0x0433;

std::string_view FailureOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return failure::kFileNotFound;
    case EACCES:
    case EPERM:
      return failure::kPermissionDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return failure::kOutOfMemory;
    default:
      return failure::kIllegalFunctionCall;
  }
}

}  // namespace

void HostShell::Run() {
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || shell[0] == '\0') shell = "/bin/sh";

  terminal_.Suspend();
  // The exec error, if any, comes back through a pipe that a successful exec closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) runtime_.Fail(FailureOfErrno(errno), kMainModule, kShellPlace);

  // Like system(): the terminal's interrupt and quit keys belong to the shell while it runs.
  struct sigaction ignore, oldInt, oldQuit;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  pid_t child = fork();
  if (child == 0) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // The viewer ignores SIGPIPE for its own writes; the shell and its pipelines must not.
    for (int signo : {SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN, SIGPIPE})
      sigaction(signo, &dfl, nullptr);
    close(report[0]);
    execl(shell, shell, static_cast<char*>(nullptr));
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  int startError = 0;
  if (child < 0) {
    startError = errno;
  } else {
    close(report[1]);
    report[1] = -1;
    int error = 0;
    ssize_t got;
    do {
      got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) startError = error;
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(report[0]);
  if (report[1] >= 0) close(report[1]);

  // A job-control shell may leave another process group in the foreground.
  if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) != getpgrp()) {
    struct sigaction oldTtou;
    sigaction(SIGTTOU, &ignore, &oldTtou);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    sigaction(SIGTTOU, &oldTtou, nullptr);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);

  if (startError != 0) runtime_.Fail(FailureOfErrno(startError), kMainModule, kShellPlace);
  terminal_.Resume();
}

}  // namespace kivo
