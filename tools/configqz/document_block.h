// The document block: header, line-end table and the text with CR LF after every line. Built
// from a document's lines, and read back for info and extract with every entry checked.
//
// Layout (little-endian): int32 block length = 10 + 4 x (lineCount + 1), int16 lineCount,
// int32 longestLine, int32 entries 0..lineCount (entry 0 = -1, entry i = the 1-based offset
// in the text of the CR ending line i), then the text up to the end of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "configqz/document_text.h"

namespace configqz {

// The block's header and line table for lines that passed ReadDocumentText; the text follows
// it, every line followed by CR LF.
std::string DocumentBlockHeader(const std::vector<std::string>& lines);

// A document block read back from a file.
struct DocumentBlock {
  int64_t offset = 0;
  int32_t blockLength = 0;
  int16_t lineCount = 0;
  int32_t longestLine = 0;
  std::vector<int32_t> entries;
  int64_t textOffset = 0;
  int64_t textLength = 0;
};

// Reads and checks the block at offset of file; refuses with what is wrong, prefixed by label.
DocumentBlock ReadDocumentBlock(std::string_view file, int64_t offset, std::string_view label);

// The lines of a checked block, code page 437, without line ends.
std::vector<std::string> DocumentLines(std::string_view file, const DocumentBlock& block);

}  // namespace configqz
