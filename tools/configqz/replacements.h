// Characters written as something else than they are, counted for one report on standard
// error: how many, and the first place of a few different ones.
#pragma once

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace configqz {

struct Replacements {
  static constexpr size_t kExamples = 5;
  long count = 0;
  // "WHERE: U+2010 X written as -", for the first occurrence of a few different characters.
  std::vector<std::string> examples;
  std::vector<char32_t> shown;  // the characters of the examples
};

// Adds the example for ch at where ("LABEL:LINE:COLUMN"), written as text (nullopt when
// nothing stood for it and "?" was written).
void AddExample(Replacements& r, char32_t ch, const std::string& where,
                const std::optional<std::string>& text);

// Counts ch as written as text; where() gives its place, asked for only when it makes an
// example, so that counting stays cheap.
template <typename Where>
void RecordReplacement(Replacements& r, char32_t ch, const std::optional<std::string>& text,
                       Where where) {
  ++r.count;
  if (r.examples.size() == Replacements::kExamples ||
      std::find(r.shown.begin(), r.shown.end(), ch) != r.shown.end()) {
    return;
  }
  AddExample(r, ch, where(), text);
}

// "configqz: COMMAND: LABEL: replaced N characters that have no glyph ..." and the examples,
// one line each; nothing when nothing was replaced.
void ReportReplacements(const Replacements& r, std::string_view command, std::string_view label,
                        std::ostream& err);

}  // namespace configqz
