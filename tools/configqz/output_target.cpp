// Checking an output path before anything is written. The check looks at what the path names
// (lstat, then stat through a link) and refuses every kind of file that replacing by rename
// would destroy for everyone else who uses it, as /dev/null or a FIFO.
#include "configqz/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "configqz/failure.h"

namespace configqz {

namespace {

bool SameStat(const struct stat& st, const OutputTarget& target) {
  return st.st_dev == target.device && st.st_ino == target.inode;
}

std::string OctalMode(mode_t mode) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04o", static_cast<unsigned>(mode & 07777));
  return buffer;
}

// The path of the file a link leads to, through every link.
std::string LinkTarget(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// What the link itself holds, for messages ("/proc/self/fd/1").
std::string LinkText(const std::string& path) {
  char text[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : path;
}

}  // namespace

const char* FileKindName(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a file of unknown kind";
}

OutputTarget CheckOutputTarget(std::string_view command, const std::string& path,
                               bool allowStandardOutput) {
  const std::string who = std::string(command) + ": ";
  const std::string nothing = "; nothing was written";
  OutputTarget target;
  struct stat out {};
  const bool haveOut = ::fstat(STDOUT_FILENO, &out) == 0;
  if (path == "-") {
    if (!allowStandardOutput) {
      Refuse(who + "-o - would write an executable to standard output; name a file to write");
    }
    target.kind = TargetKind::StandardOutput;
    if (haveOut) target.device = out.st_dev, target.inode = out.st_ino;
    return target;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) Refuse(who + path + ": " + std::strerror(errno) + nothing);
    target.kind = TargetKind::NewFile;
    target.path = path;
    return target;
  }
  std::string named = path + " is ";
  target.path = path;
  if (S_ISLNK(st.st_mode)) {
    if (::stat(path.c_str(), &st) != 0) {
      Refuse(who + path + " is a symbolic link to nothing (" + std::strerror(errno) + ")" +
             nothing);
    }
    target.path = LinkTarget(path);
    named = path + " is a symbolic link to " + LinkText(path) + ", ";
  }
  target.device = st.st_dev;
  target.inode = st.st_ino;
  target.mode = st.st_mode & 07777;
  if (allowStandardOutput && haveOut && SameStat(out, target)) {
    target.kind = TargetKind::StandardOutput;  // /dev/stdout, or the file it is redirected to
    return target;
  }
  if (!S_ISREG(st.st_mode)) {
    Refuse(who + named + FileKindName(st.st_mode) +
           ", not a regular file: nothing was written (configqz writes only regular files" +
           (allowStandardOutput ? "; -o - writes to standard output)" : ")"));
  }
  if ((st.st_mode & 0222) == 0) {
    Refuse(who + path + " is read-only (mode " + OctalMode(st.st_mode) + ")" + nothing +
           " (chmod u+w " + path + " lets configqz replace it)");
  }
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    Refuse(who + path + ": " + std::strerror(errno) + nothing);
  }
  target.kind = TargetKind::ExistingFile;
  return target;
}

bool IsSameFile(const OutputTarget& target, const std::string& path) {
  if (target.kind == TargetKind::NewFile) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && SameStat(st, target);
}

bool IsOpenFile(const OutputTarget& target, int fd) {
  if (target.kind == TargetKind::NewFile) return false;
  struct stat st {};
  return ::fstat(fd, &st) == 0 && SameStat(st, target);
}

}  // namespace configqz
