// Exact reads and the tail-block walk over the DOS file services.
#include "document/tail_reader.h"

#include "document/own_image.h"
#include "document/tail.h"

namespace kivo {

namespace {

// Turns short or out-of-range reads of an open file into the run-time failure, so callers need not
// check lengths. TailBlockOffset starts where OwnImageLength puts the end of the load image and
// steps over the blocks by their own lengths.
constexpr uint16_t kPlaceRead = 0x0210;

}  // namespace

std::string ReadExact(Machine& m, int handle, int64_t offset, int32_t count) {
  std::string bytes(static_cast<size_t>(count < 0 ? 0 : count), '\0');
  ReadExactInto(m, handle, offset, bytes.data(), count);
  return bytes;
}

void ReadExactInto(Machine& m, int handle, int64_t offset, char* bytes, int32_t count) {
  if (count <= 0) return;
  // ReadAt counts positions from 1, so offset + count is the position of the last byte wanted and
  // must itself fit in 32 bits.
  if (offset < 0 || offset + count > INT32_MAX)
    m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceRead);
  int32_t got = m.dos.ReadAt(handle, static_cast<int32_t>(offset + 1), bytes, count);
  if (got < count) m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceRead);
}

int64_t MzHeaderImageLength(Machine& m, int handle) {
  std::string header = ReadExact(m, handle, 0, 6);
  // Bytes 2 and 4 hold the last page's bytes and the page count: 100 and 3 give 2 * 512 + 100 =
  // 1124.
  return MzImageLength(static_cast<uint16_t>(ReadInt16LE(header.data() + 2)),
                       static_cast<uint16_t>(ReadInt16LE(header.data() + 4)));
}

int64_t TailBlockOffset(Machine& m, int handle, int k) {
  int64_t imageLength = OwnImageLength(m, handle);
  // File positions are 32-bit: a tail block that would start beyond that cannot be read.
  int64_t offset = imageLength;
  // Block 1 needs no read. With the image ending at 1000 and a first length of 200, block 2 starts
  // at 1200.
  for (int i = 1; i < k && offset <= INT32_MAX; ++i)
    offset += ReadInt32LE(ReadExact(m, handle, offset, 4).data());
  // The last length added has not been checked by a further read, so the result is checked here.
  if (offset < 0 || offset > INT32_MAX)
    m.runtime.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceRead);
  return offset;
}

}  // namespace kivo
