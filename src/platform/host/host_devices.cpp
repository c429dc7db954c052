// Printer jobs on the host: a file or device opened for appending, or a command fed through a
// pipe. Every job that starts is finished exactly once, a command is always waited for, and
// every wait is bounded by the job's timeout.
#include "platform/host/host_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dos_names.h"

// Turns a port name into a destination and runs one job against it, in the order start, write,
// finish. The environment setting is parsed into either a path or a command's words.
// StartPrinterJob then leaves a descriptor in the PrinterJob, plus a pid when a command reads the
// other end, and the later steps tell the two kinds apart by that pid. Descriptors are
// non-blocking, so waiting happens in poll or WaitForCommand against a monotonic deadline. A
// failing step leaves its reason in job.problem, which PrinterFailureNote builds into the user's
// line.
extern char** environ;

namespace kivo {

PrinterTarget ParsePrinterSetting(std::string_view value, const std::string& baseDirectory) {
  PrinterTarget target;
  size_t start = value.find_first_not_of(" \t");
  if (start == std::string_view::npos) return target;
  value.remove_prefix(start);
  if (value[0] != '|') {
    target.path = std::string(value);
    // baseDirectory must not be empty, since back() needs a character. "out.prn" under "/home/u"
    // becomes "/home/u/out.prn"; blanks at the end of the value stay in the path.
    if (target.path[0] != '/')
      target.path = baseDirectory + (baseDirectory.back() == '/' ? "" : "/") + target.path;
    target.connected = true;
    return target;
  }
  value.remove_prefix(1);
  // The words of the command, split at blanks; no shell ever reads them.
  std::string word;
  // "|lp -o raw" gives "lp", "-o", "raw". A run of blanks adds no empty word, and quotes are
  // ordinary characters, so no word can hold a blank.
  for (char c : value) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) target.argv.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) target.argv.push_back(word);
  // A lone "|" leaves no words and so no connection; a connected target with an empty argv
  // therefore means a path.
  target.connected = !target.argv.empty();
  return target;
}

PrinterTarget PrinterTargetFor(std::string_view device, const std::string& baseDirectory) {
  std::string name(PortOfDevice(device));
  std::string setting = "KIVO_" + name;
  const char* value = std::getenv(setting.c_str());
  // Unset and empty differ: unset LPT1 gets the default command, while an empty KIVO_LPT1
  // disconnects it.
  if (!value) return name == "LPT1" ? ParsePrinterSetting("|lp -o raw") : PrinterTarget{};
  PrinterTarget target = ParsePrinterSetting(value, baseDirectory);
  target.setting = setting;
  return target;
}

namespace {

int64_t NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string SecondsText(int milliseconds) {
  int seconds = milliseconds / 1000;
  // 30000 gives "30 seconds"; 1500 does not divide evenly and gives "1500 milliseconds".
  if (seconds * 1000 == milliseconds) return std::to_string(seconds) + " seconds";
  return std::to_string(milliseconds) + " milliseconds";
}

// Waits up to milliseconds for the command to end; true when it has (status filled in).
bool WaitForCommand(pid_t pid, int& status, int64_t milliseconds) {
  int64_t deadline = NowMilliseconds() + milliseconds;
  while (true) {
    // Checked before the deadline, so a command that has already ended is reaped even with no time
    // left.
    pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) return true;
    if (waited < 0 && errno != EINTR) {
      // Status 0 decodes as a normal exit with code 0, so the caller never decodes an unset value.
      status = 0;
      return true;  // nothing left to wait for
    }
    if (NowMilliseconds() >= deadline) return false;
    timespec step = {0, 10 * 1000 * 1000};
    nanosleep(&step, nullptr);
  }
}

// Ends the command and whatever it started: a request first, then a kill, and waits for it.
void EndCommand(PrinterJob& job) {
  if (job.fd >= 0) close(job.fd);
  job.fd = -1;
  // Without this guard a pid of -1 would turn the group signal below into kill(1, ...), and 0
  // would signal this process's own group.
  if (job.pid <= 0) return;
  kill(-job.pid, SIGTERM);
  int status = 0;
  if (!WaitForCommand(job.pid, status, 1000)) {
    // The command has not been reaped yet, so its pid cannot have been reused and the group signal
    // still finds the right target.
    kill(-job.pid, SIGKILL);
    while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  job.pid = -1;
}

}  // namespace

bool StartPrinterJob(const PrinterTarget& target, PrinterJob& job, int timeoutMilliseconds) {
  // Overwrites the old descriptor and pid without releasing them, so a previous job must be
  // finished first.
  job = PrinterJob{};
  job.timeoutMilliseconds = timeoutMilliseconds;
  if (!target.connected) {
    job.problem = "not connected";
    return false;
  }
  if (target.argv.empty()) {
    // Opened without waiting: a FIFO with no reader fails at once instead of blocking.
    job.fd = open(target.path.c_str(),
                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (job.fd < 0) job.problem = std::string("which cannot be opened: ") + std::strerror(errno);
    return job.fd >= 0;
  }
  int pipeFds[2];
  // Close-on-exec keeps the write end out of the command; holding it, the command would never see
  // the end of its own input.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    job.problem = std::string("which cannot be started: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& word : target.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The command gets the default SIGPIPE action and no blocked signals, whatever this
  // process has chosen for itself, and a process group of its own.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Group 0 means a new group numbered like the child's pid, which EndCommand relies on when it
  // signals -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a read end, a command that stopped reading would never show up as
  // EPIPE.
  close(pipeFds[0]);
  if (spawned != 0) {
    close(pipeFds[1]);
    job.problem = spawned == ENOENT
                      ? std::string("which is not installed")
                      : std::string("which cannot be started: ") + std::strerror(spawned);
    return false;
  }
  // Set on the write end only; the command's standard input still blocks as programs expect.
  fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  job.fd = pipeFds[1];
  job.pid = pid;
  return true;
}

bool WritePrinterJob(PrinterJob& job, std::string_view bytes) {
  if (job.fd < 0) return false;
  if (job.inputClosed) return true;  // offered; the exit status decides
  int64_t deadline = NowMilliseconds() + job.timeoutMilliseconds;
  while (!bytes.empty()) {
    ssize_t n = write(job.fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      // Each accepted chunk restarts the clock: the timeout limits silence, not the length of the
      // whole job.
      deadline = NowMilliseconds() + job.timeoutMilliseconds;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int64_t left = deadline - NowMilliseconds();
      if (left <= 0) {
        job.problem = "which took no bytes for " + SecondsText(job.timeoutMilliseconds);
        EndCommand(job);
        return false;
      }
      pollfd waitFor = {job.fd, POLLOUT, 0};
      // The result is not needed: ready, timed out or interrupted, the next write or deadline
      // check decides.
      poll(&waitFor, 1, static_cast<int>(left));
      continue;
    }
    if (n < 0 && errno == EPIPE && job.pid > 0) {
      // The command closed its input (HostDos ignores SIGPIPE): the rest is dropped.
      job.inputClosed = true;
      return true;
    }
    job.problem = std::string("which refused the bytes: ") +
                  (n < 0 ? std::strerror(errno) : "nothing written");
    return false;
  }
  return true;
}

bool FinishPrinterJob(PrinterJob& job) {
  bool ok = true;
  // Closing the pipe gives the command its end of input, so it must come before the wait. A close
  // error counts only for a path; a command is judged by its status.
  if (job.fd >= 0 && close(job.fd) != 0 && job.pid <= 0) {
    job.problem = std::string("which refused the bytes: ") + std::strerror(errno);
    ok = false;
  }
  job.fd = -1;
  if (job.pid > 0) {
    int status = 0;
    if (!WaitForCommand(job.pid, status, job.timeoutMilliseconds)) {
      job.problem =
          "which had not ended " + SecondsText(job.timeoutMilliseconds) + " after the last byte";
      EndCommand(job);
      return false;
    }
    job.pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      job.problem = "which ended with status " + std::to_string(WEXITSTATUS(status));
      ok = false;
    } else if (WIFSIGNALED(status)) {
      job.problem = "which was ended by signal " + std::to_string(WTERMSIG(status));
      ok = false;
    }
  }
  return ok;
}

std::string PrinterFailureNote(std::string_view device, const PrinterTarget& target,
                               const std::string& problem) {
  std::string setting = "KIVO_" + std::string(PortOfDevice(device));
  std::string fix = setting + "=FILE or " + setting + "='|COMMAND'";
  if (!target.connected) {
    std::string note = std::string(device) + " is not connected";
    if (!target.setting.empty()) note += " (" + target.setting + " is empty)";
    return note + "; " + fix + " connects it.";
  }
  std::string where;
  if (target.argv.empty()) {
    where = target.path;
  } else {
    where = "`";
    for (size_t i = 0; i < target.argv.size(); ++i) where += (i ? " " : "") + target.argv[i];
    where += "`";
  }
  // For example: "LPT1 goes to `lp -o raw`, which is not installed; KIVO_LPT1=FILE or
  // KIVO_LPT1='|COMMAND' sends it elsewhere."
  std::string note = std::string(device) + " goes to " + where;
  if (!target.setting.empty()) note += " (" + target.setting + ")";
  if (!problem.empty()) note += ", " + problem;
  return note + "; " + fix + " sends it elsewhere.";
}

}  // namespace kivo
