// Reading an executable and its tail for configqz, through the same tail rules the viewer
// uses; every refusal says what is wrong with the file.
#include "configqz/executable.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "configqz/failure.h"
#include "configqz/file_io.h"

namespace configqz {

namespace {

kivo::ByteReader ReaderOver(const std::string& bytes) {
  return [&bytes](int64_t offset, char* buffer, int64_t count) -> int64_t {
    const auto size = static_cast<int64_t>(bytes.size());
    if (offset < 0 || offset >= size || count <= 0) return 0;
    const int64_t n = std::min(count, size - offset);
    std::memcpy(buffer, bytes.data() + offset, static_cast<size_t>(n));
    return n;
  };
}

}  // namespace

Executable LoadExecutable(const std::string& path) {
  Executable exe;
  exe.path = path;
  // File positions in a KIVO executable are signed 32-bit, so no larger file is one.
  exe.bytes = ReadWholeFile(path, INT32_MAX, "a KIVO executable");
  const auto image = kivo::FindImageLength(ReaderOver(exe.bytes));
  if (!image) {
    const bool elf = exe.bytes.size() >= 4 && std::memcmp(exe.bytes.data(),
                                                          "\x7f"
                                                          "ELF",
                                                          4) == 0;
    Refuse(path + (elf ? ": an ELF file that is not little-endian ELF32/ELF64 or whose headers "
                         "are cut or impossible"
                       : ": not an executable: neither an MZ nor an ELF header"));
  }
  if (image->imageLength > static_cast<int64_t>(exe.bytes.size())) {
    Refuse(path + ": its " + KindName(image->kind) + " header puts the end of the load image at " +
           std::to_string(image->imageLength) + ", past the end of the file (" +
           std::to_string(exe.bytes.size()) + " bytes)");
  }
  exe.image = *image;
  return exe;
}

const char* KindName(kivo::ImageKind kind) {
  switch (kind) {
    case kivo::ImageKind::Mz:
      return "MZ";
    case kivo::ImageKind::Elf:
      return "ELF";
    case kivo::ImageKind::Unknown:
      break;
  }
  return "unknown";
}

int64_t DocumentBlockOffset(const Executable& exe) {
  if (exe.image.imageLength == static_cast<int64_t>(exe.bytes.size())) {
    // Typically a document that went through strip, which keeps only what the headers name.
    Refuse(exe.path + ": no document attached: nothing behind the load image (" +
           std::to_string(exe.image.imageLength) +
           " bytes). A document is kept behind the load image, so strip, or any tool that "
           "rewrites the executable, cuts it off; make the document again with configqz make");
  }
  const auto offset = kivo::WalkToBlock(ReaderOver(exe.bytes), exe.image.imageLength, 2);
  if (!offset) {
    Refuse(exe.path +
           ": the tail behind the load image is cut or its first block length is "
           "impossible");
  }
  return *offset;
}

bool IsFileViewerMark(const Executable& exe, int64_t offset) {
  return offset >= 0 && offset + 4 <= static_cast<int64_t>(exe.bytes.size()) &&
         kivo::ReadInt32LE(exe.bytes.data() + offset) == kivo::kNoDocumentBlockLength;
}

}  // namespace configqz
