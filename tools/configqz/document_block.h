// The document block: header, line-end table and the text with CR LF after every line. Built
// from a text file, and read back for info and extract with every entry checked.
//
// Layout (little-endian): int32 block length = 10 + 4 x (lineCount + 1), int16 lineCount,
// int32 longestLine, int32 entries 0..lineCount (entry 0 = -1, entry i = the 1-based offset
// in the text of the CR ending line i), then the text up to the end of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "configqz/text_codec.h"

namespace configqz {

constexpr int kMaxLines = 16000;
constexpr int kMaxLineLength = 32767;

struct TextOptions {
  Encoding encoding = Encoding::Auto;
  bool keepTabs = false;
  // A UTF-8 character without a glyph is a problem instead of being replaced.
  bool strict = false;
  std::string label = "TEXT";  // names the file in messages
};

// How many characters without a glyph were written as their transliteration (or "?"), and
// the first occurrence of a few different ones: "LABEL:LINE:COLUMN: U+2010 X written as -".
struct Replacements {
  static constexpr size_t kExamples = 5;
  long count = 0;
  std::vector<std::string> examples;
  std::vector<char32_t> shown;  // the characters of the examples
};

// The text as code page 437 lines. problems lists, one line each, bad UTF-8, every character
// without a glyph when strict ("LABEL:LINE:COLUMN: ...") and the first limit that is
// exceeded; the lines are usable only when it is empty.
struct ConvertedText {
  std::vector<std::string> lines;
  std::vector<std::string> problems;
  Replacements replaced;
};

// Lines end at LF, CR LF or a lone CR; a last line needs no line end; an empty text is one
// empty line. Tabs expand to the next multiple of 8 columns unless keepTabs. Unless strict, a
// UTF-8 character without a glyph becomes its transliteration, or "?" when it has none (so
// does a control character other than the tab).
ConvertedText ConvertText(std::string_view bytes, const TextOptions& options);

// The block bytes for lines that passed ConvertText.
std::string BuildDocumentBlock(const std::vector<std::string>& lines);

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
