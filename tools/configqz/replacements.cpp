// The report of replaced characters that make and set share.
#include "configqz/replacements.h"

#include "configqz/text_codec.h"
#include "platform/cp437.h"

namespace configqz {

// Builds one readable example line for a replaced character and later prints the total followed by
// those lines. RecordReplacement counts first and calls in here just for a character not yet in
// shown, so shown and examples grow together, one entry each.
void AddExample(Replacements& r, char32_t ch, const std::string& where,
                const std::optional<std::string>& text) {
  r.shown.push_back(ch);
  std::string shown;
  if (ch >= 0x20 && (ch < 0x7F || ch >= 0xA0)) {  // a control character is not shown
    shown = " ";
    kivo::AppendUtf8(shown, ch);
  }
  // A missing text and an empty one differ: the first reads as "?" with a note, the second as
  // "nothing".
  const std::string written = text ? *text : "?";
  r.examples.push_back(where + ": " + CodePointName(ch) + shown + " written as " +
                       (written.empty() ? std::string("nothing") : Cp437ToUtf8(written)) +
                       (text ? "" : " (no transliteration)"));
}

void ReportReplacements(const Replacements& r, std::string_view command, std::string_view label,
                        std::ostream& err) {
  if (r.count == 0) return;
  err << "configqz: " << command << ": " << label << ": replaced " << r.count
      << (r.count == 1 ? " character that has" : " characters that have")
      << " no glyph in code page 437 (--strict refuses them), for example:\n";
  for (const std::string& example : r.examples) err << "configqz:   " << example << "\n";
}

}  // namespace configqz
