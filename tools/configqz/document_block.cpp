// Text to document block and back. The line table is always derived from the text that is
// written, so entry i points at the CR of line i and the LF follows it.
#include "configqz/document_block.h"

#include <algorithm>

#include "configqz/failure.h"
#include "configqz/transliterate.h"
#include "document/tail.h"
#include "platform/cp437.h"

namespace configqz {

namespace {

// Collects one line while the text is walked, and the problems found in it.
struct LineBuilder {
  const TextOptions& options;
  ConvertedText& out;
  std::string line;
  int lineNumber = 1;
  int column = 1;  // of the next source character, counted in characters from 1
  bool tooLong = false;

  std::string Where() const {
    return options.label + ":" + std::to_string(lineNumber) + ":" + std::to_string(column);
  }

  void Add(char32_t ch, bool fromUtf8) {
    if (ch == '\t' && !options.keepTabs) {
      line.append(8 - line.size() % 8, ' ');
    } else if (!fromUtf8 || ch == '\t') {
      line.push_back(static_cast<char>(ch));
    } else if (const auto code = kivo::UnicodeToCp437(ch)) {
      line.push_back(static_cast<char>(*code));
    } else if (options.strict) {
      out.problems.push_back(Where() + ": " + CodePointName(ch) + " has no glyph in code page 437");
    } else {
      Replace(ch);
    }
    ++column;
  }

  // Writes the nearest text for ch and counts it; the first few different ones are examples.
  void Replace(char32_t ch) {
    const auto text = Transliterate(ch);
    const std::string written = text ? *text : "?";
    line += written;
    Replacements& r = out.replaced;
    ++r.count;
    if (r.examples.size() == Replacements::kExamples ||
        std::find(r.shown.begin(), r.shown.end(), ch) != r.shown.end()) {
      return;
    }
    r.shown.push_back(ch);
    std::string shown;
    if (ch >= 0x20 && (ch < 0x7F || ch >= 0xA0)) {  // a control character is not shown
      shown = " ";
      kivo::AppendUtf8(shown, ch);
    }
    r.examples.push_back(Where() + ": " + CodePointName(ch) + shown + " written as " +
                         (written.empty() ? std::string("nothing") : Cp437ToUtf8(written)) +
                         (text ? "" : " (no transliteration)"));
  }

  void Invalid() {
    out.problems.push_back(Where() + ": not valid UTF-8");
    ++column;
  }

  // Ends the current line; false once the line limit is passed.
  bool End() {
    if (line.size() > static_cast<size_t>(kMaxLineLength) && !tooLong) {
      tooLong = true;
      out.problems.push_back(options.label + ":" + std::to_string(lineNumber) + ": line is " +
                             std::to_string(line.size()) +
                             " characters long; a line may have at most 32767");
    }
    if (out.lines.size() == static_cast<size_t>(kMaxLines)) {
      out.problems.push_back(options.label + ": more than 16000 lines; a document may have " +
                             "at most 16000");
      return false;
    }
    out.lines.push_back(std::move(line));
    line.clear();
    ++lineNumber;
    column = 1;
    return true;
  }
};

}  // namespace

ConvertedText ConvertText(std::string_view bytes, const TextOptions& options) {
  ConvertedText out;
  Encoding encoding = options.encoding;
  if (encoding == Encoding::Auto) {
    encoding = IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp437;
  }
  const bool utf8 = encoding == Encoding::Utf8;
  size_t at = 0;
  // A byte order mark says how the file is encoded; it is not part of the text.
  if (utf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") at = 3;

  LineBuilder builder{options, out, {}};
  bool lineOpen = false;  // characters since the last line end
  while (at < bytes.size()) {
    const char c = bytes[at];
    if (c == '\n' || c == '\r') {
      at += (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1;
      lineOpen = false;
      if (!builder.End()) return out;
      continue;
    }
    lineOpen = true;
    if (!utf8) {
      builder.Add(static_cast<uint8_t>(c), false);
      ++at;
      continue;
    }
    size_t length = 0;
    if (const auto ch = DecodeUtf8(bytes, at, length)) {
      builder.Add(*ch, true);
    } else {
      builder.Invalid();
    }
    at += length;
  }
  if (lineOpen || out.lines.empty()) builder.End();
  return out;
}

std::string BuildDocumentBlock(const std::vector<std::string>& lines) {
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
    kivo::AppendInt32LE(block, end - 1);  // the CR, counted from 1
  }
  for (const std::string& line : lines) {
    block += line;
    block += "\r\n";
  }
  return block;
}

DocumentBlock ReadDocumentBlock(std::string_view file, int64_t offset, std::string_view label) {
  const std::string where =
      std::string(label) + ": document block at offset " + std::to_string(offset) + ": ";
  const auto size = static_cast<int64_t>(file.size());
  if (offset < 0 || size - offset < 10) {
    Refuse(where + "the file ends inside its 10-byte header");
  }
  DocumentBlock block;
  const char* p = file.data() + offset;
  block.offset = offset;
  block.blockLength = kivo::ReadInt32LE(p);
  block.lineCount = kivo::ReadInt16LE(p + 4);
  block.longestLine = kivo::ReadInt32LE(p + 6);
  if (block.lineCount < 1 || block.lineCount > kMaxLines) {
    Refuse(where + "lineCount " + std::to_string(block.lineCount) + " is outside 1 to 16000");
  }
  const int32_t expected = 10 + 4 * (block.lineCount + 1);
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
