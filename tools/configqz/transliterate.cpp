// Transliteration to code page 437 through iconv ("IBM437//TRANSLIT"). glibc takes its
// transliteration rules from LC_CTYPE at conversion time; the C.UTF-8 locale knows accented
// letters (U+010D -> "c") where the plain C locale gives "?", so conversions run in it
// whatever locale configqz was started in. Where iconv has nothing it writes "?"; the table
// below fills the gaps that matter in everyday text.
#include "configqz/transliterate.h"

#include <iconv.h>
#include <locale.h>

#include <cstring>
#include <unordered_map>

#include "platform/cp437.h"

namespace configqz {

namespace {

struct Missed {
  char32_t ch;
  const char* text;
};

// Characters of ordinary typography that glibc's rules leave out.
constexpr Missed kMissed[] = {
    {0x00A8, "\""}, {0x00AF, "-"},   {0x2021, "++"}, {0x2030, "0/00"}, {0x2032, "'"},
    {0x2033, "\""}, {0x2034, "'''"}, {0x2043, "-"},  {0x25CF, "o"},    {0x2605, "*"},
};

// Question marks in other forms: their "?" is a real transliteration.
bool IsQuestionMark(char32_t ch) {
  return ch == '?' || ch == 0xFF1F || ch == 0xFE56 || ch == 0xFE16;
}

class Converter {
 public:
  Converter()
      : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))),
        cd_(iconv_open("IBM437//TRANSLIT", "UTF-8")) {}
  ~Converter() {
    if (cd_ != kNone) iconv_close(cd_);
    if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(char32_t ch) {
    if (cd_ == kNone) return std::nullopt;
    std::string in;
    kivo::AppendUtf8(in, ch);
    char out[32];
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out;
    size_t outLeft = sizeof out;
    const locale_t previous =
        locale_ != static_cast<locale_t>(nullptr) ? uselocale(locale_) : locale_;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    const size_t result = iconv(cd_, &inPointer, &inLeft, &outPointer, &outLeft);
    if (locale_ != static_cast<locale_t>(nullptr)) uselocale(previous);
    if (result == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    std::string text(out, static_cast<size_t>(outPointer - out));
    for (char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte < 0x20 || byte == 0x7F) return std::nullopt;  // a control code is no text
    }
    if (text == "?" && !IsQuestionMark(ch)) return std::nullopt;
    return text;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  locale_t locale_;
  iconv_t cd_;
};

std::optional<std::string> Lookup(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return std::nullopt;  // control characters
  static Converter converter;
  if (auto text = converter.Convert(ch)) return text;
  for (const Missed& m : kMissed) {
    if (m.ch == ch) return std::string(m.text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Transliterate(char32_t ch) {
  // A text repeats its few characters without a glyph many times; iconv is asked once each.
  static std::unordered_map<char32_t, std::optional<std::string>> known;
  const auto it = known.find(ch);
  if (it != known.end()) return it->second;
  return known.emplace(ch, Lookup(ch)).first->second;
}

}  // namespace configqz
