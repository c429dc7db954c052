// Reading configqz's text input in pieces. A read never asks for more than one piece, so the
// bytes read stay within a piece of the place where the reader stopped.
#include "configqz/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "configqz/failure.h"

namespace configqz {

// Keeps unread input in one fixed 128 KiB buffer, which FillSlow tops up from a source function
// and the reader drains with Consume. The bytes from start_ to end_ are unread; bytesRead_ less
// that count is the input offset. TextInputFile supplies a source over a descriptor, MemoryInput
// one over bytes in memory.
InputStream::InputStream(Source source, std::string label)
    : source_(std::move(source)), label_(std::move(label)), buffer_(kMostAhead, '\0') {}

bool InputStream::FillSlow(size_t n) {
  n = std::min(n, kMostAhead);
  if (!stopped_ && !ended_) {
    if (start_ > 0) {  // keep the unread bytes at the front
      std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
    }
    while (end_ < n && !ended_) {
      // The unread bytes begin at 0 and n is capped at the buffer's size, so ask is at least 1 and
      // a count of 0 means the end of the input.
      const size_t ask = std::min(kPiece, buffer_.size() - end_);
      const ssize_t got = source_(buffer_.data() + end_, ask);
      if (got < 0) {
        if (errno == EINTR) continue;
        Refuse(label_ + ": " + std::strerror(errno));
      }
      if (got == 0) ended_ = true;
      end_ += static_cast<size_t>(got);
      bytesRead_ += got;
    }
  }
  return end_ > start_;
}

// The source keeps a view, not a copy, so bytes must outlive the stream.
InputStream MemoryInput(std::string_view bytes, std::string label) {
  return InputStream(
      [bytes](char* buffer, size_t count) mutable -> ssize_t {
        const size_t n = std::min(count, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<ssize_t>(n);
      },
      std::move(label));
}

TextInputFile::TextInputFile(const std::string& path) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
    label_ = "standard input";
    return;
  }
  label_ = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Refuse(path + ": " + std::strerror(errno));
  struct stat st {};
  // Opening a directory read-only succeeds, so it is caught here. The reason is copied before
  // close can change errno.
  const std::string why = ::fstat(fd, &st) != 0 ? std::strerror(errno)
                          : S_ISDIR(st.st_mode) ? "is a directory"
                                                : "";
  if (!why.empty()) {
    ::close(fd);
    Refuse(path + ": " + why);
  }
  fd_ = fd;
  owned_ = true;
}

TextInputFile::~TextInputFile() {
  if (owned_) ::close(fd_);
}

InputStream TextInputFile::Stream() const {
  // The stream borrows the descriptor, so this object must outlive it.
  const int fd = fd_;
  return InputStream([fd](char* buffer, size_t count) { return ::read(fd, buffer, count); },
                     label_);
}

}  // namespace configqz
