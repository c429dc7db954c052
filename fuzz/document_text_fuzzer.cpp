// Any bytes as configqz's text input: read once whole and once in pieces of a few bytes, with
// the options the first byte picks. Both readings must agree, and a text without problems
// must fit the document's limits; a crash, a hang or a read out of bounds is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "configqz/document_block.h"
#include "configqz/document_text.h"

namespace {

configqz::InputStream InPieces(std::string_view bytes, size_t step) {
  return configqz::InputStream(
      [bytes, step](char* buffer, size_t count) mutable -> ssize_t {
        const size_t n = std::min({count, step, bytes.size()});
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<ssize_t>(n);
      },
      "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  configqz::TextOptions options;
  options.label = "fuzz";
  options.encoding = static_cast<configqz::Encoding>(pick % 3);
  options.strict = (pick & 0x04) != 0;
  options.binary = (pick & 0x08) != 0;
  options.keepTabs = (pick & 0x10) != 0;
  const configqz::ConvertedText whole = configqz::ConvertText(bytes, options);
  configqz::InputStream in = InPieces(bytes, 1 + (pick >> 5));
  const configqz::ConvertedText pieces = configqz::ReadDocumentText(in, options);
  if (pieces.problems.empty() != whole.problems.empty()) std::abort();
  if (!whole.problems.empty()) return 0;
  if (pieces.lines != whole.lines || pieces.replaced.count != whole.replaced.count ||
      pieces.invalid.count != whole.invalid.count || pieces.notes != whole.notes) {
    std::abort();
  }
  if (whole.lines.empty() || whole.lines.size() > static_cast<size_t>(configqz::kMaxLines)) {
    std::abort();
  }
  for (const std::string& line : whole.lines) {
    if (line.size() > static_cast<size_t>(configqz::kMaxLineLength)) std::abort();
  }
  (void)configqz::DocumentBlockHeader(whole.lines);
  return 0;
}
