// The document written out line by line. Lines are read in chunks of at least 6,000 bytes
// (a longer line is read whole), so the document is never held whole.
#include "viewer/document_text.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "program/line_geometry.h"

namespace kivo {

namespace {

constexpr int64_t kChunkBytes = 6000;

}  // namespace

void WriteDocumentText(Program& p) {
  std::string chunk;
  int64_t chunkFirst = 0;  // file position of chunk[0]; 0 while nothing is read
  for (int i = 1; i <= p.view.lineCount; ++i) {
    const int64_t first = std::min<int64_t>(LineStart(p, i), INT32_MAX);
    const int64_t length = std::max<int64_t>(static_cast<int64_t>(p.lineTable(i)) - first, 0);
    const int64_t chunkEnd = chunkFirst + static_cast<int64_t>(chunk.size());
    if (chunkFirst == 0 || first < chunkFirst || first + length > chunkEnd) {
      const int64_t size = std::max(kChunkBytes, length + 2);
      chunk.resize(static_cast<size_t>(size));
      chunkFirst = first;
      const int32_t got = p.machine.dos.ReadAt(p.documentFile, static_cast<int32_t>(first),
                                               chunk.data(), static_cast<int32_t>(size));
      chunk.resize(static_cast<size_t>(std::max(got, 0)));
    }
    const auto offset = static_cast<size_t>(first - chunkFirst);
    std::string_view line;
    if (offset < chunk.size()) {
      line = std::string_view(chunk).substr(offset, static_cast<size_t>(length));
    }
    p.machine.display.ConsoleOutput(line, true);
  }
}

}  // namespace kivo
