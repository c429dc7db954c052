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

extern char** environ;

namespace kivo {

std::string DeviceName(std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ":BIN") == 0) n.resize(n.size() - 3);
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n == "LPT1" || n == "LPT2" || n == "LPT3" || n == "LPT4" || n == "PRN" || n == "NUL")
    return n;
  return {};
}

PrinterTarget ParsePrinterSetting(std::string_view value) {
  PrinterTarget target;
  size_t start = value.find_first_not_of(" \t");
  if (start == std::string_view::npos) return target;
  value.remove_prefix(start);
  if (value[0] != '|') {
    target.path = std::string(value);
    target.connected = true;
    return target;
  }
  value.remove_prefix(1);
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : value) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) target.argv.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) target.argv.push_back(word);
  target.connected = !target.argv.empty();
  return target;
}

PrinterTarget PrinterTargetFor(std::string_view device) {
  std::string name(device);
  const char* value = std::getenv(("KIVO_" + name).c_str());
  if (!value && name == "PRN") {
    name = "LPT1";
    value = std::getenv("KIVO_LPT1");
  }
  if (!value) return name == "LPT1" ? ParsePrinterSetting("|lp -o raw") : PrinterTarget{};
  return ParsePrinterSetting(value);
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
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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
  // A command that has ended makes the pipe refuse with EPIPE rather than end this process.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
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
  sigaction(SIGPIPE, &previous, nullptr);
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
