// Where a command writes: a regular file, replaced whole (a link to one is followed and kept),
// a file that does not exist yet, or standard output. Whatever else a path names (a device, a
// FIFO, a socket, a directory, a link to one of them) is never written, renamed over or
// removed: it is refused before anything is written.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace configqz {

enum class TargetKind { NewFile, ExistingFile, StandardOutput };

struct OutputTarget {
  TargetKind kind = TargetKind::NewFile;
  std::string path;  // the file to write; for a link, the file it leads to
  mode_t mode = 0;   // permission bits of an existing file
  dev_t device = 0;  // of an existing file or of standard output
  ino_t inode = 0;
};

// What path names as the output of command. With allowStandardOutput, "-" and a path that
// names this process's standard output (/dev/stdout) are standard output; otherwise "-" is
// refused. Refuses, in one line naming path, a target that is not a regular file, a dangling
// link, and a file that is read-only (no write permission bit) or that the user cannot write.
OutputTarget CheckOutputTarget(std::string_view command, const std::string& path,
                               bool allowStandardOutput);

// True when the target is the file that path names (the same file by any name).
bool IsSameFile(const OutputTarget& target, const std::string& path);

// True when the target is the file open as descriptor fd (standard input, for instance).
bool IsOpenFile(const OutputTarget& target, int fd);

// "a character device", "a FIFO", ...: what the mode's file type is.
const char* FileKindName(mode_t mode);

}  // namespace configqz
