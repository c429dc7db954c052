// Text to document block and back. The line table is always derived from the text that is
// written, so entry i points at the CR of line i and the LF follows it.
#include "configqz/document_block.h"

#include <algorithm>

#include "configqz/failure.h"
#include "document/tail.h"

namespace configqz {

// DocumentBlockHeader sums line sizes into a table of line ends, ReadDocumentBlock proves such a
// table against the text it describes, and DocumentLines cuts the text apart by it. The reader's
// checks are what let DocumentLines index without checking again, so it must get the same file
// bytes that the block was read from.
std::string DocumentBlockHeader(const std::vector<std::string>& lines) {
  // The cast keeps the count because ReadDocumentText stops at 16000 lines, which fits in 16 bits.
  const auto lineCount = static_cast<int16_t>(lines.size());
  int32_t longestLine = 0;
  for (const std::string& line : lines) {
    longestLine = std::max(longestLine, static_cast<int32_t>(line.size()));
  }
  std::string block;
  kivo::AppendInt32LE(block, 10 + 4 * (lineCount + 1));
  kivo::AppendInt16LE(block, lineCount);
  kivo::AppendInt32LE(block, longestLine);
  kivo::AppendInt32LE(block, -1);
  int32_t end = 0;  // text bytes so far
  for (const std::string& line : lines) {
    end += static_cast<int32_t>(line.size()) + 2;
    // For the lines "ab" and "", end becomes 4 and then 6, so the entries are 3 and 5.
    kivo::AppendInt32LE(block, end - 1);  // the CR, counted from 1
  }
  return block;
}

DocumentBlock ReadDocumentBlock(std::string_view file, int64_t offset, std::string_view label) {
  const std::string where =
      std::string(label) + ": document block at offset " + std::to_string(offset) + ": ";
  const auto size = static_cast<int64_t>(file.size());
  // An offset past the end makes the difference negative, so it is refused here too.
  if (offset < 0 || size - offset < 10) {
    Refuse(where + "the file ends inside its 10-byte header");
  }
  DocumentBlock block;
  const char* p = file.data() + offset;
  block.offset = offset;
  block.blockLength = kivo::ReadInt32LE(p);
  block.lineCount = kivo::ReadInt16LE(p + 4);
  block.longestLine = kivo::ReadInt32LE(p + 6);
  // Checked before the count is used: it keeps expected between 18 and 64014, so the table size
  // below is sensible.
  if (block.lineCount < 1 || block.lineCount > kMaxLines) {
    Refuse(where + "lineCount " + std::to_string(block.lineCount) + " is outside 1 to 16000");
  }
  const int32_t expected = 10 + 4 * (block.lineCount + 1);
  // Must come before the loop, which reads every entry straight from p.
  if (size - offset < expected) {
    Refuse(where + "the file ends inside its line table of " + std::to_string(block.lineCount + 1) +
           " entries");
  }
  if (block.blockLength != expected) {
    Refuse(where + "block length " + std::to_string(block.blockLength) +
           " does not match lineCount " + std::to_string(block.lineCount) + " (should be " +
           std::to_string(expected) + ")");
  }
  block.textOffset = offset + expected;
  block.textLength = size - block.textOffset;
  const std::string_view text = file.substr(static_cast<size_t>(block.textOffset));
  int32_t longest = 0;
  for (int i = 0; i <= block.lineCount; ++i) {
    const int32_t entry = kivo::ReadInt32LE(p + 10 + 4 * i);
    block.entries.push_back(entry);
    if (i == 0) {
      if (entry != -1) Refuse(where + "entry 0 is " + std::to_string(entry) + ", not -1");
      continue;
    }
    const int32_t previous = block.entries[static_cast<size_t>(i) - 1];
    // Entry i is the CR (1-based), so the CR is text byte entry - 1 and the LF the next one.
    const bool fits = entry >= int64_t{previous} + 2 && entry < block.textLength;
    // fits is tested first, as it keeps both indexes inside the text; its 64-bit sum cannot
    // overflow when previous is near the 32-bit limit.
    if (!fits || text[static_cast<size_t>(entry) - 1] != '\r' ||
        text[static_cast<size_t>(entry)] != '\n') {
      Refuse(where + "entry " + std::to_string(i) + " (" + std::to_string(entry) +
             ") does not point at the CR LF ending line " + std::to_string(i));
    }
    longest = std::max(longest, entry - previous - 2);
  }
  if (longest != block.longestLine) {
    Refuse(where + "longestLine is " + std::to_string(block.longestLine) +
           " but the longest line has " + std::to_string(longest) + " characters");
  }
  return block;
}

std::vector<std::string> DocumentLines(std::string_view file, const DocumentBlock& block) {
  std::vector<std::string> lines;
  const std::string_view text = file.substr(static_cast<size_t>(block.textOffset));
  for (size_t i = 1; i < block.entries.size(); ++i) {
    const auto start = static_cast<size_t>(block.entries[i - 1] + 2) - 1;
    const auto length = static_cast<size_t>(block.entries[i] - block.entries[i - 1] - 2);
    lines.emplace_back(text.substr(start, length));
  }
  return lines;
}

}  // namespace configqz
