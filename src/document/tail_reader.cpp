// Exact reads and the tail-block walk over the DOS file services.
#include "document/tail_reader.h"

#include <optional>

#include "document/tail.h"

namespace kivo {

namespace {

constexpr uint16_t kPlaceRead = 0x0210;

ByteReader ReaderFor(Machine& m, int handle) {
  return [&m, handle](int64_t offset, char* buffer, int64_t count) -> int64_t {
    if (offset < 0 || offset >= INT32_MAX || count <= 0) return 0;
    int32_t n = static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count);
    return m.dos.ReadAt(handle, static_cast<int32_t>(offset + 1), buffer, n);
  };
}

}  // namespace

std::string ReadExact(Machine& m, int handle, int64_t offset, int32_t count) {
  std::string bytes(static_cast<size_t>(count < 0 ? 0 : count), '\0');
  if (count <= 0) return bytes;
  if (offset < 0 || offset + count > INT32_MAX)
    m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceRead);
  int32_t got = m.dos.ReadAt(handle, static_cast<int32_t>(offset + 1), bytes.data(), count);
  if (got < count) m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceRead);
  return bytes;
}

int64_t TailBlockOffset(Machine& m, int handle, int k) {
  ByteReader read = ReaderFor(m, handle);
  int64_t imageLength;
  std::optional<ImageInfo> info = FindImageLength(read);
  if (info && info->kind != ImageKind::Unknown) {
    imageLength = info->imageLength;
  } else {
    // Any other file is taken by the MZ header's rule; its signature is not tested.
    std::string header = ReadExact(m, handle, 0, 6);
    imageLength = MzImageLength(static_cast<uint16_t>(ReadInt16LE(header.data() + 2)),
                                static_cast<uint16_t>(ReadInt16LE(header.data() + 4)));
  }
  // File positions are 32-bit: a tail block that would start beyond that cannot be read.
  int64_t offset = imageLength;
  for (int i = 1; i < k && offset <= INT32_MAX; ++i)
    offset += ReadInt32LE(ReadExact(m, handle, offset, 4).data());
  if (offset < 0 || offset > INT32_MAX)
    m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceRead);
  return offset;
}

}  // namespace kivo
