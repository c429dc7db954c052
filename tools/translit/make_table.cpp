// Writes the viewer's table of transliterations: for every character without a code page 437
// glyph, the text configqz writes for it (iconv's IBM437//TRANSLIT and configqz's own table),
// where that is something other than "?". Run at build time, so that a viewer, which cannot
// call iconv at run time, converts UTF-8 text exactly as configqz converts it on the same
// machine.
#include <cstdio>
#include <string>
#include <vector>

#include "configqz/text_codec.h"
#include "configqz/transliterate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_table OUTPUT.cpp\n");
    return 2;
  }
  std::vector<unsigned long> codes;
  std::vector<unsigned long> ends;
  std::string texts;
  // Below U+00A0 a character is ASCII or a control character, which has no transliteration.
  for (char32_t ch = 0xA0; ch <= 0x10FFFF; ++ch) {
    if ((ch >= 0xD800 && ch <= 0xDFFF) || configqz::GlyphCode(ch)) continue;
    const auto text = configqz::Transliterate(ch);
    if (!text) continue;  // written as "?"
    codes.push_back(ch);
    texts += *text;
    ends.push_back(texts.size());
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Made by tools/translit/make_table.cpp at build time; not to be edited.\n"
               "#include \"document/transliteration.h\"\n\nnamespace kivo {\n\n"
               "const int kTransliterations = %zu;\n\n"
               "const uint32_t kTransliteratedCodes[] = {",
               codes.size());
  for (size_t i = 0; i < codes.size(); ++i)
    std::fprintf(out, "%s0x%lX,", i % 10 == 0 ? "\n    " : " ", codes[i]);
  std::fprintf(out, "\n};\n\nconst uint16_t kTransliterationEnds[] = {");
  for (size_t i = 0; i < ends.size(); ++i)
    std::fprintf(out, "%s%lu,", i % 12 == 0 ? "\n    " : " ", ends[i]);
  std::fprintf(out, "\n};\n\nconst char kTransliterationTexts[] =");
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i % 16 == 0) std::fprintf(out, "\n    \"");
    std::fprintf(out, "\\%03o", static_cast<unsigned char>(texts[i]));
    if (i % 16 == 15 || i + 1 == texts.size()) std::fprintf(out, "\"");
  }
  std::fprintf(out, "%s;\n\n}  // namespace kivo\n", texts.empty() ? " \"\"" : "");
  return std::fclose(out) == 0 ? 0 : 1;
}
