// Terminfo read by the viewer itself: the compiled entry found in the usual directories and
// parsed (term(5)), parametrised capabilities expanded (terminfo(5)), padding ("$<5>")
// removed, as terminals that need delays are not driven at such speeds any more. No terminal
// library is linked, so the viewer image needs nothing of the machine beyond the entry, and
// when the entry is missing the terminal is driven as a plain ANSI terminal.
#include "platform/host/host_terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace kivo {

namespace {

// The capabilities the viewer asks for by name, at their places in the standard order of the
// compiled format. Any other name is looked for among the entry's extended capabilities.
struct Standard {
  const char* name;
  int index;
};
constexpr Standard kFlags[] = {{"am", 1}, {"xenl", 4}, {"bce", 28}};
constexpr Standard kNumbers[] = {{"cols", 0}, {"lines", 2}, {"colors", 13}};
constexpr Standard kStrings[] = {
    {"bel", 1},   {"cr", 2},      {"csr", 3},     {"clear", 5},   {"el", 6},     {"hpa", 8},
    {"cup", 10},  {"cud1", 11},   {"home", 12},   {"civis", 13},  {"cub1", 14},  {"cnorm", 16},
    {"cuf1", 17}, {"cuu1", 19},   {"smacs", 25},  {"blink", 26},  {"bold", 27},  {"rev", 34},
    {"ech", 37},  {"rmacs", 38},  {"sgr0", 39},   {"kdch1", 59},  {"kcud1", 61}, {"kf1", 66},
    {"kf10", 67}, {"kf2", 68},    {"kf3", 69},    {"kf4", 70},    {"kf5", 71},   {"kf6", 72},
    {"kf7", 73},  {"kf8", 74},    {"kf9", 75},    {"khome", 76},  {"kich1", 77}, {"kcub1", 79},
    {"knp", 81},  {"kpp", 82},    {"kcuf1", 83},  {"kcuu1", 87},  {"cud", 107},  {"indn", 109},
    {"cub", 111}, {"cuf", 112},   {"rin", 113},   {"cuu", 114},   {"vpa", 127},  {"ind", 129},
    {"ri", 130},  {"acsc", 146},  {"kcbt", 148},  {"kend", 164},  {"kf11", 216}, {"kf12", 217},
    {"op", 297},  {"kmous", 355}, {"setaf", 359}, {"setab", 360},
};

int IndexOf(const Standard* table, size_t count, std::string_view name) {
  for (size_t i = 0; i < count; ++i)
    if (name == table[i].name) return table[i].index;
  return -1;
}

// One compiled entry: its bytes, and where each capability's text lies in them (a vector's
// buffer stays where it is when the entry moves). Absent and cancelled capabilities read as
// absent.
struct Entry {
  std::vector<char> data;
  std::vector<bool> flags;
  std::vector<int> numbers;
  std::vector<std::optional<std::string_view>> strings;
  struct Extended {
    std::string_view name;
    enum class Kind { Flag, Number, String } kind;
    int number = -1;  // a flag: 1; a number: its value
    std::optional<std::string_view> text;
  };
  std::vector<Extended> extended;

  const Extended* Find(std::string_view name, Extended::Kind kind) const {
    for (const Extended& e : extended)
      if (e.kind == kind && e.name == name) return &e;
    return nullptr;
  }
  bool Flag(std::string_view name) const {
    const int i = IndexOf(kFlags, std::size(kFlags), name);
    if (i >= 0) return static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)];
    const Extended* e = Find(name, Extended::Kind::Flag);
    return e != nullptr && e->number > 0;
  }
  int Number(std::string_view name) const {
    const int i = IndexOf(kNumbers, std::size(kNumbers), name);
    if (i >= 0)
      return static_cast<size_t>(i) < numbers.size() ? numbers[static_cast<size_t>(i)] : -1;
    const Extended* e = Find(name, Extended::Kind::Number);
    return e != nullptr ? e->number : -1;
  }
  const std::optional<std::string_view>* String(std::string_view name) const {
    const int i = IndexOf(kStrings, std::size(kStrings), name);
    if (i >= 0)
      return static_cast<size_t>(i) < strings.size() ? &strings[static_cast<size_t>(i)] : nullptr;
    const Extended* e = Find(name, Extended::Kind::String);
    return e != nullptr ? &e->text : nullptr;
  }
};

// Little-endian reads within the entry's bytes; a read past the end fails the whole parse.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  bool Has(size_t at, size_t count) const {
    return at <= data_.size() && count <= data_.size() - at;
  }
  int Short(size_t at) const {
    return static_cast<int16_t>(static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8));
  }
  int Long(size_t at) const {
    return static_cast<int32_t>(
        static_cast<uint32_t>(Byte(at)) | static_cast<uint32_t>(Byte(at + 1)) << 8 |
        static_cast<uint32_t>(Byte(at + 2)) << 16 | static_cast<uint32_t>(Byte(at + 3)) << 24);
  }
  unsigned Byte(size_t at) const { return static_cast<uint8_t>(data_[at]); }
  // The NUL-terminated text at a place inside [base, end); nothing when it is not there.
  std::optional<std::string_view> Text(size_t base, size_t end, int offset) const {
    if (offset < 0 || base + static_cast<size_t>(offset) >= end) return std::nullopt;
    const size_t start = base + static_cast<size_t>(offset);
    const void* nul = std::memchr(data_.data() + start, '\0', end - start);
    if (nul == nullptr) return std::nullopt;
    return data_.substr(
        start, static_cast<size_t>(static_cast<const char*>(nul) - (data_.data() + start)));
  }

 private:
  std::string_view data_;
};

constexpr int kLegacyMagic = 0432;     // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits

// The extended capabilities behind the standard part, at an even offset: five counts, the
// flags, the numbers, the string offsets, then one name offset for each capability; the
// table holds the strings' texts, then the names (name offsets count from the first name).
void ParseExtended(const Bytes& b, size_t at, size_t size, int numberWidth, Entry& entry) {
  if (at % 2 != 0) ++at;
  if (!b.Has(at, 10)) return;
  const int flagCount = b.Short(at), numberCount = b.Short(at + 2), stringCount = b.Short(at + 4);
  const int tableSize = b.Short(at + 8);  // at + 6: how many texts the table holds
  if (flagCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0) return;
  const int total = flagCount + numberCount + stringCount;
  size_t p = at + 10;
  const size_t flagsAt = p;
  p += static_cast<size_t>(flagCount);
  if (p % 2 != 0) ++p;
  const size_t numbersAt = p;
  p += static_cast<size_t>(numberCount * numberWidth);
  const size_t offsetsAt = p;
  p += static_cast<size_t>(stringCount + total) * 2;
  const size_t tableAt = p, tableEnd = p + static_cast<size_t>(tableSize);
  if (!b.Has(flagsAt, tableEnd - flagsAt) || tableEnd > size) return;
  // The names start after the last string text.
  size_t namesAt = tableAt;
  std::vector<std::optional<std::string_view>> texts;
  for (int i = 0; i < stringCount; ++i) {
    const int offset = b.Short(offsetsAt + static_cast<size_t>(i) * 2);
    texts.push_back(b.Text(tableAt, tableEnd, offset));
    if (texts.back())
      namesAt = std::max(namesAt, tableAt + static_cast<size_t>(offset) + texts.back()->size() + 1);
  }
  const size_t namesOffsetsAt = offsetsAt + static_cast<size_t>(stringCount) * 2;
  for (int i = 0; i < total; ++i) {
    auto name = b.Text(namesAt, tableEnd, b.Short(namesOffsetsAt + static_cast<size_t>(i) * 2));
    if (!name) continue;
    Entry::Extended e;
    e.name = *name;
    if (i < flagCount) {
      e.kind = Entry::Extended::Kind::Flag;
      e.number = b.Byte(flagsAt + static_cast<size_t>(i)) == 1 ? 1 : -1;
    } else if (i < flagCount + numberCount) {
      e.kind = Entry::Extended::Kind::Number;
      const size_t n = numbersAt + static_cast<size_t>((i - flagCount) * numberWidth);
      e.number = numberWidth == 2 ? b.Short(n) : b.Long(n);
      if (e.number < 0) e.number = -1;
    } else {
      e.kind = Entry::Extended::Kind::String;
      e.text = texts[static_cast<size_t>(i - flagCount - numberCount)];
    }
    entry.extended.push_back(std::move(e));
  }
}

std::optional<Entry> ParseEntry(std::vector<char> bytes) {
  Entry entry;
  entry.data = std::move(bytes);
  const std::string_view data(entry.data.data(), entry.data.size());
  const Bytes b(data);
  if (!b.Has(0, 12)) return std::nullopt;
  const int magic = b.Short(0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  const int numberWidth = magic == kLegacyMagic ? 2 : 4;
  const int namesSize = b.Short(2), flagCount = b.Short(4), numberCount = b.Short(6);
  const int stringCount = b.Short(8), tableSize = b.Short(10);
  if (namesSize < 0 || flagCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0)
    return std::nullopt;
  size_t p = 12 + static_cast<size_t>(namesSize);
  if (!b.Has(p, static_cast<size_t>(flagCount))) return std::nullopt;
  entry.flags.resize(static_cast<size_t>(flagCount));
  for (int i = 0; i < flagCount; ++i)
    entry.flags[static_cast<size_t>(i)] = b.Byte(p + static_cast<size_t>(i)) == 1;
  p += static_cast<size_t>(flagCount);
  if (p % 2 != 0) ++p;
  if (!b.Has(p, static_cast<size_t>(numberCount * numberWidth))) return std::nullopt;
  entry.numbers.reserve(static_cast<size_t>(numberCount));
  for (int i = 0; i < numberCount; ++i) {
    const size_t at = p + static_cast<size_t>(i * numberWidth);
    const int n = numberWidth == 2 ? b.Short(at) : b.Long(at);
    entry.numbers.push_back(n < 0 ? -1 : n);
  }
  p += static_cast<size_t>(numberCount * numberWidth);
  const size_t offsetsAt = p;
  const size_t tableAt = p + static_cast<size_t>(stringCount) * 2;
  const size_t tableEnd = tableAt + static_cast<size_t>(tableSize);
  if (!b.Has(offsetsAt, tableEnd - offsetsAt)) return std::nullopt;
  entry.strings.reserve(static_cast<size_t>(stringCount));
  for (int i = 0; i < stringCount; ++i)
    entry.strings.push_back(
        b.Text(tableAt, tableEnd, b.Short(offsetsAt + static_cast<size_t>(i) * 2)));
  ParseExtended(b, tableEnd, data.size(), numberWidth, entry);
  return entry;
}

// The directories searched, in order: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty
// element: the system's places), then the system's places.
std::vector<std::string> SearchDirectories() {
  static const char* const kSystem[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> dirs;
  const char* own = std::getenv("TERMINFO");
  if (own != nullptr && own[0] != '\0') dirs.push_back(own);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') dirs.push_back(std::string(home) + "/.terminfo");
  const char* list = std::getenv("TERMINFO_DIRS");
  bool systemListed = false;
  for (std::string_view rest = list != nullptr ? list : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      dirs.emplace_back(dir);
    } else if (!systemListed) {
      dirs.insert(dirs.end(), std::begin(kSystem), std::end(kSystem));
      systemListed = true;
    }
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  if (!systemListed) dirs.insert(dirs.end(), std::begin(kSystem), std::end(kSystem));
  return dirs;
}

constexpr off_t kLargestEntry = 32768;

std::optional<std::vector<char>> ReadSmallFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::vector<char>> data;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestEntry) {
    data.emplace(static_cast<size_t>(st.st_size));
    size_t have = 0;
    while (have < data->size()) {
      const ssize_t n = read(fd, data->data() + have, data->size() - have);
      if (n <= 0) break;
      have += static_cast<size_t>(n);
    }
    data->resize(have);
  }
  close(fd);
  return data;
}

// The entry of a terminal type: under its first letter (x/xterm) or, where the directory was
// made on a file system that ignores case, under that letter in hexadecimal (78/xterm). A
// name that could leave the directory is no terminal type.
std::optional<Entry> FindEntry(std::string_view term) {
  if (term.empty() || term.size() > 128 || term.find('/') != std::string_view::npos ||
      term[0] == '.')
    return std::nullopt;
  static const char kHex[] = "0123456789abcdef";
  const unsigned char first = static_cast<unsigned char>(term[0]);
  const std::string letter(1, term[0]);
  const std::string hex = {kHex[first >> 4], kHex[first & 15]};
  for (const std::string& dir : SearchDirectories()) {
    for (const std::string& sub : {letter, hex}) {
      auto data = ReadSmallFile(dir + "/" + sub + "/" + std::string(term));
      if (!data) continue;
      if (auto entry = ParseEntry(std::move(*data))) return entry;
    }
  }
  return std::nullopt;
}

// The plain description for a terminal whose entry is missing: the ANSI sequences that every
// terminal in use understands, eight colours, no line-drawing set.
Entry PlainEntry() {
  Entry e;
  e.flags.assign(29, false);
  e.flags[1] = e.flags[4] = true;  // am, xenl
  e.numbers.assign(14, -1);
  e.numbers[13] = 8;  // colors
  e.strings.resize(361);
  const std::pair<const char*, const char*> kTexts[] = {
      {"bel", "\a"},
      {"cr", "\r"},
      {"csr", "\x1b[%i%p1%d;%p2%dr"},
      {"clear", "\x1b[H\x1b[J"},
      {"el", "\x1b[K"},
      {"hpa", "\x1b[%i%p1%dG"},
      {"cup", "\x1b[%i%p1%d;%p2%dH"},
      {"cud1", "\n"},
      {"home", "\x1b[H"},
      {"civis", "\x1b[?25l"},
      {"cub1", "\b"},
      {"cnorm", "\x1b[?25h"},
      {"cuf1", "\x1b[C"},
      {"cuu1", "\x1b[A"},
      {"blink", "\x1b[5m"},
      {"bold", "\x1b[1m"},
      {"rev", "\x1b[7m"},
      {"sgr0", "\x1b[m"},
      {"cud", "\x1b[%p1%dB"},
      {"cub", "\x1b[%p1%dD"},
      {"cuf", "\x1b[%p1%dC"},
      {"cuu", "\x1b[%p1%dA"},
      {"vpa", "\x1b[%i%p1%dd"},
      {"ind", "\n"},
      {"ri", "\x1bM"},
      {"op", "\x1b[39;49m"},
      {"setaf", "\x1b[3%p1%dm"},
      {"setab", "\x1b[4%p1%dm"},
  };
  for (const auto& [name, text] : kTexts)
    e.strings[static_cast<size_t>(IndexOf(kStrings, std::size(kStrings), name))] = text;
  return e;
}

// The entry the last load found, for KeyCap.
std::optional<Entry>& Loaded() {
  static std::optional<Entry> entry;
  return entry;
}

// The string capabilities TerminalCaps holds, by name.
struct CapText {
  const char* name;
  std::string TerminalCaps::*field;
};
constexpr CapText kCapTexts[] = {
    {"cup", &TerminalCaps::cup},     {"hpa", &TerminalCaps::hpa},
    {"vpa", &TerminalCaps::vpa},     {"cuf", &TerminalCaps::cuf},
    {"cub", &TerminalCaps::cub},     {"cud", &TerminalCaps::cud},
    {"cuu", &TerminalCaps::cuu},     {"cuf1", &TerminalCaps::cuf1},
    {"cub1", &TerminalCaps::cub1},   {"cud1", &TerminalCaps::cud1},
    {"cuu1", &TerminalCaps::cuu1},   {"cr", &TerminalCaps::cr},
    {"home", &TerminalCaps::home},   {"clear", &TerminalCaps::clear},
    {"csr", &TerminalCaps::csr},     {"ind", &TerminalCaps::ind},
    {"indn", &TerminalCaps::indn},   {"ri", &TerminalCaps::ri},
    {"rin", &TerminalCaps::rin},     {"el", &TerminalCaps::el},
    {"ech", &TerminalCaps::ech},     {"sgr0", &TerminalCaps::sgr0},
    {"op", &TerminalCaps::op},       {"setaf", &TerminalCaps::setaf},
    {"setab", &TerminalCaps::setab}, {"bold", &TerminalCaps::bold},
    {"blink", &TerminalCaps::blink}, {"rev", &TerminalCaps::rev},
    {"smacs", &TerminalCaps::smacs}, {"rmacs", &TerminalCaps::rmacs},
    {"civis", &TerminalCaps::civis}, {"cnorm", &TerminalCaps::cnorm},
    {"bel", &TerminalCaps::bel},
};

std::string Str(const Entry& entry, const char* name) {
  const std::optional<std::string_view>* value = entry.String(name);
  return value != nullptr && *value ? WithoutPadding(**value) : std::string();
}

}  // namespace

std::string WithoutPadding(std::string_view text) {
  if (text.find("$<") == std::string_view::npos) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const size_t end = text.find('>', i + 2);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool LoadTerminalCaps(const char* term, int, TerminalCaps& caps) {
  if (term == nullptr) term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') return false;
  std::optional<Entry> found = FindEntry(term);
  // A dumb terminal cannot show the screen, with or without its entry.
  const bool plain = !found && std::string_view(term) != "dumb";
  if (!found && !plain) return false;
  Loaded() = found ? std::move(found) : PlainEntry();
  const Entry& entry = *Loaded();
  caps = TerminalCaps{};
  caps.plain = plain;
  for (const CapText& text : kCapTexts) caps.*text.field = Str(entry, text.name);
  if (caps.cup.empty()) return false;
  std::string acsc = Str(entry, "acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    unsigned char letter = static_cast<unsigned char>(acsc[i]);
    if (letter < 128) caps.acs[letter] = acsc[i + 1];
  }
  caps.colors = entry.Number("colors");
  if (caps.setaf.empty() || caps.setab.empty() || caps.colors < 8) caps.colors = 0;
  caps.height = entry.Number("lines");
  caps.width = entry.Number("cols");
  caps.bce = entry.Flag("bce");
  caps.am = entry.Flag("am");
  caps.xenl = entry.Flag("xenl");
  return true;
}

std::string KeyCap(const char* name) {
  return Loaded() ? Str(*Loaded(), name) : std::string();
}

}  // namespace kivo
