// configqz's text input as a stream: read in pieces as the reader asks for them, so that a
// refusal stops reading where it was decided and memory never depends on the input's size.
// Counts every byte it has read.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace configqz {

class InputStream {
 public:
  // Largest number of bytes one read asks for, and the most Fill can be asked to hold.
  static constexpr size_t kPiece = 65536;
  static constexpr size_t kMostAhead = 2 * kPiece;

  // A read(2)-like source: bytes read, 0 at the end, -1 with errno on failure.
  using Source = std::function<ssize_t(char* buffer, size_t count)>;

  // label names the input in failures ("notes.txt", "standard input").
  InputStream(Source source, std::string label);

  // The bytes read and not yet consumed.
  std::string_view Available() const { return {buffer_.data() + start_, end_ - start_}; }
  // Reads until at least n bytes (at most kMostAhead) are available or the input ends; false
  // when nothing is available. After StopReading it only reports what is there.
  bool Fill(size_t n) {
    if (end_ - start_ >= n) return true;
    return FillSlow(n);
  }
  void Consume(size_t n) { start_ += n; }
  // Input offset of Available()'s first byte.
  int64_t Offset() const { return bytesRead_ - static_cast<int64_t>(end_ - start_); }
  int64_t BytesRead() const { return bytesRead_; }
  // True once a read has found the end of the input.
  bool Ended() const { return ended_; }
  void StopReading() { stopped_ = true; }
  const std::string& label() const { return label_; }

 private:
  bool FillSlow(size_t n);

  Source source_;
  std::string label_;
  std::string buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  int64_t bytesRead_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
};

// Bytes held in memory as an input (tests, and texts already read).
InputStream MemoryInput(std::string_view bytes, std::string label);

// An open text input: a named file (not a directory) or, for "-", standard input, which is
// left open. Refuses with "PATH: <reason>".
class TextInputFile {
 public:
  explicit TextInputFile(const std::string& path);
  ~TextInputFile();
  TextInputFile(const TextInputFile&) = delete;
  TextInputFile& operator=(const TextInputFile&) = delete;

  int fd() const { return fd_; }
  const std::string& label() const { return label_; }
  InputStream Stream() const;

 private:
  int fd_ = -1;
  bool owned_ = false;
  std::string label_;
};

}  // namespace configqz
