// POSIX file handling for configqz. A write never truncates its target: the bytes go to a
// fresh temporary file beside it, which is flushed, given its mode and renamed over it. What
// may be a target at all is output_target.cpp's to say.
#include "configqz/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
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

std::string ReadWholeFile(const std::string& path, int64_t maxBytes, std::string_view what,
                          bool anyKind) {
  // Opened without waiting, so that a FIFO without a writer is refused rather than waited on;
  // a file of any kind then reads as usual.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Refuse(path + ": " + Reason());
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) Refuse(path + ": " + Reason());
  if (S_ISDIR(st.st_mode)) Refuse(path + ": is a directory");
  if (!anyKind && !S_ISREG(st.st_mode)) {
    Refuse(path + ": is " + FileKindName(st.st_mode) + ", not a regular file");
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) Refuse(path + ": " + Reason());
  const std::string tooLong = path + ": longer than " + std::string(what) + " can be (" +
                              std::to_string(maxBytes) + " bytes)";
  if (S_ISREG(st.st_mode) && st.st_size > maxBytes) Refuse(tooLong);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Refuse(path + ": " + Reason());
    }
    if (static_cast<int64_t>(bytes.size()) + n > maxBytes) Refuse(tooLong);
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

std::string CurrentDate() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) Refuse("the clock is out of range");
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%m/%d/%y %H:%M", &local);
  return buffer;
}

namespace {

// Writes everything, retrying short writes; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes the pieces through a buffer, so that many small pieces (lines) cost few writes.
bool WritePieces(int fd, std::span<const std::string_view> pieces) {
  std::string buffer;
  constexpr size_t kBuffer = 1 << 16;
  buffer.reserve(kBuffer);
  for (std::string_view piece : pieces) {
    if (buffer.size() + piece.size() > kBuffer) {
      if (!WriteAll(fd, buffer)) return false;
      buffer.clear();
    }
    if (piece.size() >= kBuffer) {
      if (!WriteAll(fd, piece)) return false;
    } else {
      buffer += piece;
    }
  }
  return WriteAll(fd, buffer);
}

// Moves temp to the target's path: without replacing anything for a new file, and only while
// the path still names the regular file that was checked for an existing one. The reason
// when it could not; empty when it did.
std::string MoveIntoPlace(const std::string& temp, const OutputTarget& target) {
  const char* to = target.path.c_str();
  if (target.kind == TargetKind::NewFile) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to, RENAME_NOREPLACE) == 0) return "";
    if (errno == EEXIST) return "something was made there meanwhile";
    if (errno != EINVAL && errno != ENOSYS) return Reason();
    // A file system without RENAME_NOREPLACE: a link does not replace either.
    if (::link(temp.c_str(), to) != 0) {
      return errno == EEXIST ? "something was made there meanwhile" : Reason();
    }
    ::unlink(temp.c_str());
    return "";
  }
  struct stat st {};
  if (::lstat(to, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != target.device ||
      st.st_ino != target.inode) {
    return "it was replaced by something else meanwhile";
  }
  return ::rename(temp.c_str(), to) == 0 ? "" : Reason();
}

}  // namespace

void ReplaceFile(const OutputTarget& target, std::span<const std::string_view> pieces,
                 mode_t mode) {
  const std::string& path = target.path;
  const std::string directory = DirectoryOf(path);
  std::string temp = directory + "/." + BaseName(path) + ".configqz-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) Refuse("cannot create a file in " + directory + ": " + Reason());
  bool ok = WritePieces(fd, pieces) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  std::string why = ok ? std::string() : Reason();
  if (::close(fd) != 0 && ok) ok = false, why = Reason();
  if (ok) {
    why = MoveIntoPlace(temp, target);
    ok = why.empty();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Refuse(path + ": " + why + "; nothing was written");
  }
}

void ReplaceFile(const OutputTarget& target, std::string_view bytes, mode_t mode) {
  ReplaceFile(target, std::span<const std::string_view>(&bytes, 1), mode);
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

mode_t ReplacementMode(const OutputTarget& target) {
  return target.kind == TargetKind::ExistingFile ? target.mode : DefaultFileMode();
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
