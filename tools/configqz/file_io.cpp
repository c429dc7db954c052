// POSIX file handling for configqz. A write never truncates its target: the bytes go to a
// fresh temporary file beside it, which is flushed, given its mode and renamed over it.
#include "configqz/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "configqz/failure.h"

namespace configqz {

namespace {

std::string Reason() {
  return std::strerror(errno);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

namespace {

// Everything left to read on fd; refuses with "LABEL: <reason>". Does not close fd.
std::string ReadAll(int fd, const std::string& label) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Refuse(label + ": " + Reason());
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Refuse(path + ": " + Reason());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const std::string why = S_ISDIR(st.st_mode) ? "is a directory" : Reason();
    ::close(fd);
    Refuse(path + ": " + why);
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  return ReadAll(fd, path);
}

std::string ReadStandardInput() {
  return ReadAll(STDIN_FILENO, "standard input");
}

std::string CurrentDate() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) Refuse("the clock is out of range");
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%m/%d/%y %H:%M", &local);
  return buffer;
}

void ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const std::string directory = DirectoryOf(path);
  std::string temp = directory + "/." + BaseName(path) + ".configqz-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) Refuse("cannot create a file in " + directory + ": " + Reason());
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const std::string why = ok ? std::string() : Reason();
  if (::close(fd) != 0 && ok) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    const std::string reason = why.empty() ? Reason() : why;
    ::unlink(temp.c_str());
    Refuse(path + ": " + reason);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

mode_t FileMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Refuse(path + ": " + Reason());
  return st.st_mode & 07777;
}

std::string ModificationDate(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Refuse(path + ": " + Reason());
  struct tm local {};
  const time_t when = st.st_mtime;
  if (::localtime_r(&when, &local) == nullptr) Refuse(path + ": modification time out of range");
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%m/%d/%y %H:%M", &local);
  return buffer;
}

mode_t ReplacementMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  return DefaultFileMode();
}

mode_t DefaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string ProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) Refuse("cannot find the directory configqz runs from: " + Reason());
  return DirectoryOf(std::string(path, static_cast<size_t>(n)));
}

}  // namespace configqz
