// DOS's line input over bytes read ahead from a file, shared by the host and the DOS file
// services: a line ends at CR, LF, CR LF, a Ctrl-Z or the end of the file, and nothing after
// a Ctrl-Z is text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo {

struct LineInput {
  std::string pending;  // bytes read and not yet taken
  bool atEnd = false;   // the file has no more bytes, or a Ctrl-Z was taken

  // Takes the next line into line; false when the file has none left. more(pending) appends
  // further bytes of the file and returns false at its end. Reads on until pending holds a
  // whole line (and the byte after a CR); each byte is looked at once, so a long line costs
  // its length.
  template <typename More>
  bool Next(std::string& line, More more) {
    size_t end;
    size_t scanned = 0;
    for (;;) {
      end = pending.find_first_of(std::string_view("\r\n\x1a", 3), scanned);
      const bool needMore =
          end == std::string::npos || (pending[end] == '\r' && end + 1 == pending.size());
      if (!needMore || atEnd) break;
      scanned = end == std::string::npos ? pending.size() : end;
      if (!more(pending)) atEnd = true;
    }
    return Take(end, line);
  }

 private:
  // Takes the line that ends at end (npos: at the end of pending) and its line end.
  bool Take(size_t end, std::string& line);
};

}  // namespace kivo
