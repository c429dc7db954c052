// The host's rule: an ELF image ends at the end of its own content, an MZ image by its page
// counts, and any other file is taken by the MZ rule without a signature test.
#include "document/own_image.h"

#include <optional>

#include "document/tail.h"
#include "document/tail_reader.h"

namespace kivo {

int64_t OwnImageLength(Machine& m, int handle) {
  ByteReader read = [&m, handle](int64_t offset, char* buffer, int64_t count) -> int64_t {
    if (offset < 0 || offset >= INT32_MAX || count <= 0) return 0;
    int32_t n = static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count);
    return m.dos.ReadAt(handle, static_cast<int32_t>(offset + 1), buffer, n);
  };
  std::optional<ImageInfo> info = FindImageLength(read);
  if (info && info->kind != ImageKind::Unknown) return info->imageLength;
  return MzHeaderImageLength(m, handle);
}

}  // namespace kivo
