// A document's text: the input read once, as a stream, into the code page 437 lines that a
// document block stores, with the refusals and notes about how it was read. Reading stops at
// the first limit passed, so memory is bounded by the largest document, not by the input.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "configqz/input_stream.h"
#include "configqz/replacements.h"
#include "configqz/text_codec.h"

namespace configqz {

constexpr int kMaxLines = 16000;
constexpr int kMaxLineLength = 32767;
// The text of a document, CR LF included, as the viewer's signed 32-bit positions can reach it.
constexpr int64_t kMaxTextBytes = INT32_MAX;

struct TextOptions {
  Encoding encoding = Encoding::Auto;
  bool keepTabs = false;
  // A UTF-8 character without a glyph, or an invalid byte, is a problem instead of being
  // replaced.
  bool strict = false;
  // Input that does not look like text is taken as it is.
  bool binary = false;
  // The most text bytes (CR LF included) that the document's executable can hold.
  int64_t maxTextBytes = kMaxTextBytes;
  std::string label = "TEXT";  // names the input in messages
};

// Bytes that auto-detected UTF-8 did not hold, each written as "?": how many, and the first
// few places ("LABEL:LINE:COLUMN: byte 0xE9").
struct InvalidBytes {
  static constexpr size_t kPlaces = 5;
  long count = 0;
  std::vector<std::string> places;
};

// The text as code page 437 lines. problems lists, one line each, why it cannot be a document:
// the first limit passed, input that is not text, bad UTF-8 (--encoding utf-8 or --strict),
// characters without a glyph (--strict); the lines are usable only when it is empty.
struct ConvertedText {
  std::vector<std::string> lines;
  std::vector<std::string> problems;
  Replacements replaced;
  InvalidBytes invalid;
  // About the reading, for standard error: a code page 437 reading that looks wrong.
  std::vector<std::string> notes;
  Encoding encoding = Encoding::Auto;  // how the text was read: Utf8 or Cp437
};

// Lines end at LF, CR LF or a lone CR; a last line needs no line end; an empty text is one
// empty line. Tabs expand to the next multiple of 8 columns unless keepTabs. Unless strict, a
// UTF-8 character without a glyph becomes its transliteration, or "?" when it has none (so
// does a control character other than the tab).
//
// With --encoding auto a pure ASCII text is UTF-8; otherwise the stretch from the first byte
// above 127 on (up to 64 KiB) decides: UTF-8 when it reads as UTF-8 but for a few stray bytes,
// which become "?" and are reported, else code page 437.
ConvertedText ReadDocumentText(InputStream& in, const TextOptions& options);

// The same for a text held in memory.
ConvertedText ConvertText(std::string_view bytes, const TextOptions& options);

// Says on err, as "configqz: COMMAND: ...", what the reading replaced and noticed.
void ReportReading(const ConvertedText& text, std::string_view command, std::string_view label,
                   std::ostream& err);

}  // namespace configqz
