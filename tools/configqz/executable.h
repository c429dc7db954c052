// An executable read whole for configqz: its load image found by the shared tail rules, and
// the two tail blocks behind it (logo block 1, document block 2).
#pragma once

#include <string>
#include <string_view>

#include "configqz/document_block.h"
#include "configqz/logo_block.h"
#include "document/tail.h"

namespace configqz {

struct Executable {
  std::string path;
  std::string bytes;
  kivo::ImageInfo image;
  std::string_view Image() const {
    return std::string_view(bytes).substr(0, static_cast<size_t>(image.imageLength));
  }
};

// Reads path and finds its load image; refuses a file that is neither MZ nor ELF, or whose
// image runs past its end.
Executable LoadExecutable(const std::string& path);

// "MZ" or "ELF".
const char* KindName(kivo::ImageKind kind);

// The document block's offset (tail block 2); refuses when the tail is missing (saying how a
// document loses it) or cut.
int64_t DocumentBlockOffset(const Executable& exe);

// Whether tail block 2, at offset, is a file viewer's mark: a block of its length alone.
bool IsFileViewerMark(const Executable& exe, int64_t offset);

}  // namespace configqz
