// Printer jobs on the host: a file or device opened for appending, or a command fed through a
// pipe. Every job that starts is finished exactly once, and a command is always waited for.
#include "platform/host/host_devices.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_names.h"

extern char** environ;

namespace kivo {

PrinterTarget ParsePrinterSetting(std::string_view value, const std::string& baseDirectory) {
  PrinterTarget target;
  size_t start = value.find_first_not_of(" \t");
  if (start == std::string_view::npos) return target;
  value.remove_prefix(start);
  if (value[0] != '|') {
    target.path = std::string(value);
    if (target.path[0] != '/')
      target.path = baseDirectory + (baseDirectory.back() == '/' ? "" : "/") + target.path;
    target.connected = true;
    return target;
  }
  value.remove_prefix(1);
  // The words of the command, split at blanks; no shell ever reads them.
  std::string word;
  for (char c : value) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) target.argv.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) target.argv.push_back(word);
  target.connected = !target.argv.empty();
  return target;
}

PrinterTarget PrinterTargetFor(std::string_view device, const std::string& baseDirectory) {
  std::string name = device == "PRN" ? "LPT1" : std::string(device);
  const char* value = std::getenv(("KIVO_" + name).c_str());
  if (!value) return name == "LPT1" ? ParsePrinterSetting("|lp -o raw") : PrinterTarget{};
  return ParsePrinterSetting(value, baseDirectory);
}

bool StartPrinterJob(const PrinterTarget& target, PrinterJob& job) {
  job = PrinterJob{};
  if (!target.connected) return false;
  if (target.argv.empty()) {
    job.fd = open(target.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    return job.fd >= 0;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& word : target.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The command gets the default SIGPIPE action and no blocked signals, whatever this
  // process has chosen for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (spawned != 0) {
    close(pipeFds[1]);
    return false;
  }
  job.fd = pipeFds[1];
  job.pid = pid;
  return true;
}

bool WritePrinterJob(PrinterJob& job, std::string_view bytes) {
  if (job.fd < 0) return false;
  // A command that has ended makes the pipe refuse with EPIPE: HostDos ignores SIGPIPE.
  bool ok = true;
  while (!bytes.empty()) {
    ssize_t n = write(job.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return ok;
}

bool FinishPrinterJob(PrinterJob& job) {
  bool ok = true;
  if (job.fd >= 0 && close(job.fd) != 0) ok = false;
  job.fd = -1;
  if (job.pid > 0) {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(job.pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != job.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    job.pid = -1;
  }
  return ok;
}

}  // namespace kivo
