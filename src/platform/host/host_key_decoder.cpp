// Terminal input bytes to PC keys and mouse reports. Every byte ends up in exactly one event
// or is dropped with the sequence it belongs to; no sequence leaks out as single keys.
//
// Wire formats read here:
//   CSI  = ESC [ params final   params 0x30-0x3F, intermediates 0x20-0x2F, final 0x40-0x7E;
//          "1;5D" style parameters carry modifiers as 1 + (shift 1, alt 2, ctrl 4, meta 8).
//   SS3  = ESC O [digits] final (application cursor keys, F1-F4, keypad).
//   ESC [ [ A-E                 (Linux console F1-F5).
//   ESC [ < b ; x ; y M|m       (xterm SGR mouse: M press or motion, m release; b bits 0-1
//                                the button, 3 none; 32 motion; 64 wheel; x, y cells from 1).
//   ESC [ M b x y               (X10/normal mouse: three bytes, each value + 32).
//   ESC letter                  (Alt-letter), and letter + 80h (meta bit) where that is not
//                                part of a UTF-8 character.
#include "platform/host/host_key_decoder.h"

#include <cstdint>

#include "platform/cp437.h"

namespace kivo {

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kMaxSequence = 48;  // a longer unfinished sequence is garbage

// PC scan codes of Alt with a letter, indexed by letter - 'a' (QWERTY rows).
constexpr int kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

DecodedInput KeyEvent(std::string key) {
  DecodedInput in;
  in.kind = DecodedInput::Kind::Key;
  in.key = std::move(key);
  return in;
}

DecodedInput ScanEvent(int scan) {
  return KeyEvent(ExtendedKey(scan));
}

bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int AltLetterScan(unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  return kAltLetter[c - 'a'];
}

// A key that has plain, Ctrl, Alt and Shift forms on the PC (0: no such form).
struct PcKey {
  int plain, ctrl, alt, shift;
};

constexpr PcKey kUp{72, 141, 152, 0};
constexpr PcKey kDown{80, 145, 160, 0};
constexpr PcKey kRight{77, 116, 157, 0};
constexpr PcKey kLeft{75, 115, 155, 0};
constexpr PcKey kHome{71, 119, 151, 0};
constexpr PcKey kEnd{79, 117, 159, 0};
constexpr PcKey kPgUp{73, 132, 153, 0};
constexpr PcKey kPgDn{81, 118, 161, 0};
constexpr PcKey kIns{82, 146, 162, 0};
constexpr PcKey kDel{83, 147, 163, 0};

PcKey FunctionKey(int n) {  // n from 1 to 12
  if (n == 11) return {133, 137, 139, 135};
  if (n == 12) return {134, 138, 140, 136};
  return {58 + n, 93 + n, 103 + n, 83 + n};
}

// The scan code of a key under an xterm modifier parameter (1 or absent: none).
DecodedInput WithModifier(const PcKey& key, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  int scan = 0;
  if (bits & 4) scan = key.ctrl;
  if (scan == 0 && (bits & (2 | 8))) scan = key.alt;
  if (scan == 0 && (bits & 1)) scan = key.shift;
  if (scan == 0) scan = key.plain;
  return ScanEvent(scan);
}

// Parameters of a CSI body ("1;5" -> {1, 5}); empty fields are 0.
std::vector<int> Parameters(std::string_view body) {
  std::vector<int> out(1, 0);
  for (char c : body) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& v = out.back();
      if (v < 100000) v = v * 10 + (c - '0');
    }
  }
  return out;
}

// The key of "ESC [ n ~" (vt220 editing and function keys).
std::optional<PcKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    case 23:
    case 24:
      return FunctionKey(n - 12);
    default:
      return std::nullopt;
  }
}

// Cursor keys and F1-F4 by their final letter, shared by CSI and SS3.
std::optional<PcKey> LetterKey(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return FunctionKey(1);
    case 'Q':
      return FunctionKey(2);
    case 'R':
      return FunctionKey(3);
    case 'S':
      return FunctionKey(4);
    default:
      return std::nullopt;
  }
}

DecodedInput MouseEvent(MouseReport::Action action, int button, int column, int row) {
  DecodedInput in;
  in.kind = DecodedInput::Kind::Mouse;
  in.mouse.action = action;
  in.mouse.button = button;
  in.mouse.column = column;
  in.mouse.row = row;
  return in;
}

// The button field of an xterm report (SGR or X10) as an event.
DecodedInput MouseFromButton(int b, bool release, int column, int row) {
  int low = b & 3;
  if (b & 64) return MouseEvent(MouseReport::Action::Wheel, low, column, row);
  int button = low == 0 ? 0 : low == 1 ? 2 : low == 2 ? 1 : -1;
  if (b & 32) return MouseEvent(MouseReport::Action::Motion, button, column, row);
  if (release || low == 3) return MouseEvent(MouseReport::Action::Release, button, column, row);
  return MouseEvent(MouseReport::Action::Press, button, column, row);
}

}  // namespace

std::string ExtendedKey(int scanCode) {
  std::string key(1, '\0');
  key += static_cast<char>(scanCode);
  return key;
}

void KeyDecoder::AddSequence(std::string_view bytes, std::string key) {
  if (bytes.size() < 2 || bytes[0] != kEsc) return;  // single bytes are decoded by rule
  extra_.push_back(Sequence{std::string(bytes), std::move(key)});
}

void KeyDecoder::Feed(std::string_view bytes) {
  buffer_.append(bytes);
}

std::optional<DecodedInput> KeyDecoder::Next() {
  while (ready_.empty() && !buffer_.empty()) {
    Step step = Decode(buffer_, false);
    if (step.length == 0) break;  // incomplete: wait for more bytes or Expire()
    buffer_.erase(0, step.length);
    if (step.event) ready_.push_back(std::move(*step.event));
  }
  if (ready_.empty()) return std::nullopt;
  DecodedInput in = std::move(ready_.front());
  ready_.pop_front();
  return in;
}

bool KeyDecoder::Waiting() const {
  return !buffer_.empty() && Decode(buffer_, false).length == 0;
}

void KeyDecoder::Expire() {
  while (!buffer_.empty()) {
    Step step = Decode(buffer_, true);
    if (step.length == 0) step.length = buffer_.size();  // cannot happen; never loop forever
    buffer_.erase(0, step.length);
    if (step.event) ready_.push_back(std::move(*step.event));
  }
}

KeyDecoder::Step KeyDecoder::Decode(std::string_view s, bool expired) const {
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == kEsc) return DecodeEscape(s, expired);
  if (c >= 0x80) return DecodeHigh(s, expired);
  switch (c) {
    case 0x00:
      return {1, ScanEvent(3)};  // Ctrl-@ / Ctrl-Space
    case 0x7f:
      return {1, KeyEvent("\x08")};  // Backspace as DEL
    case '\n':
      return {1, KeyEvent("\r")};
    default:
      return {1, KeyEvent(std::string(1, static_cast<char>(c)))};
  }
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view s, bool expired) const {
  // Sequences from terminfo first: a held prefix of one of them waits for the rest.
  bool prefix = false;
  for (const Sequence& seq : extra_) {
    if (s.substr(0, seq.bytes.size()) == seq.bytes) return {seq.bytes.size(), KeyEvent(seq.key)};
    if (seq.bytes.size() > s.size() && seq.bytes.compare(0, s.size(), s) == 0) prefix = true;
  }
  if (s.size() == 1) {
    if (expired) return {1, KeyEvent("\x1b")};
    return {};
  }
  unsigned char next = static_cast<unsigned char>(s[1]);
  Step step;
  if (next == '[') {
    step = DecodeCsi(s, expired);
  } else if (next == 'O') {
    step = DecodeSs3(s, expired);
  } else if (IsLetter(next)) {
    step = {2, ScanEvent(AltLetterScan(next))};
  } else if (next >= '1' && next <= '9') {
    step = {2, ScanEvent(120 + (next - '1'))};
  } else if (next == '0') {
    step = {2, ScanEvent(129)};
  } else if (next == '-') {
    step = {2, ScanEvent(130)};
  } else if (next == '=') {
    step = {2, ScanEvent(131)};
  } else {
    step = {1, KeyEvent("\x1b")};  // Esc, then the next byte on its own
  }
  if (step.length == 0 && !prefix && expired) return {s.size(), std::nullopt};
  if (step.length != 0 && prefix && !expired && step.length >= s.size()) return {};
  return step;
}

KeyDecoder::Step KeyDecoder::DecodeCsi(std::string_view s, bool expired) const {
  // s starts with ESC [.
  if (s.size() < 3) {
    if (expired) return {s.size(), std::nullopt};
    return {};
  }
  char first = s[2];
  if (first == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 4) return expired ? Step{s.size(), std::nullopt} : Step{};
    char f = s[3];
    if (f >= 'A' && f <= 'E') return {4, ScanEvent(59 + (f - 'A'))};
    return {4, std::nullopt};
  }
  if (first == 'M') {  // X10 mouse: three bytes follow, each value + 32
    if (s.size() < 6) return expired ? Step{s.size(), std::nullopt} : Step{};
    int b = static_cast<unsigned char>(s[3]) - 32;
    int x = static_cast<unsigned char>(s[4]) - 32;
    int y = static_cast<unsigned char>(s[5]) - 32;
    if (b < 0 || x < 1 || y < 1) return {6, std::nullopt};
    return {6, MouseFromButton(b, false, x, y)};
  }
  // Parameter and intermediate bytes, then the final byte.
  size_t i = 2;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7e) break;
    if (c < 0x20 || c > 0x3f) return {i, std::nullopt};  // broken off: drop what came so far
    ++i;
  }
  if (i >= s.size()) {
    if (expired || i > kMaxSequence) return {s.size(), std::nullopt};
    return {};
  }
  char final = s[i];
  size_t length = i + 1;
  if (length > kMaxSequence) return {length, std::nullopt};
  std::string_view body = s.substr(2, i - 2);

  if (!body.empty() && body[0] == '<') {  // SGR mouse
    if (final != 'M' && final != 'm') return {length, std::nullopt};
    std::vector<int> p = Parameters(body.substr(1));
    if (p.size() != 3 || p[1] < 1 || p[2] < 1) return {length, std::nullopt};
    return {length, MouseFromButton(p[0], final == 'm', p[1], p[2])};
  }
  // Private or intermediate forms are not keys.
  for (char c : body)
    if (c != ';' && (c < '0' || c > '9')) return {length, std::nullopt};

  std::vector<int> p = Parameters(body);
  int modifier = p.size() > 1 ? p[1] : 1;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    std::optional<PcKey> key = TildeKey(p[0]);
    if (!key) return {length, std::nullopt};
    if (final == '^' || final == '@') modifier = 5;  // rxvt Ctrl forms
    if (final == '$') modifier = 2;                  // rxvt Shift forms
    return {length, WithModifier(*key, modifier)};
  }
  if (final == 'Z') return {length, ScanEvent(15)};
  if (final >= 'a' && final <= 'd' && body.empty()) {  // rxvt Shift-arrows
    static constexpr PcKey kArrows[] = {kUp, kDown, kRight, kLeft};
    return {length, ScanEvent(kArrows[final - 'a'].plain)};
  }
  if (std::optional<PcKey> key = LetterKey(final)) return {length, WithModifier(*key, modifier)};
  return {length, std::nullopt};  // focus reports, keypad 5 and the like
}

KeyDecoder::Step KeyDecoder::DecodeSs3(std::string_view s, bool expired) const {
  // s starts with ESC O. Alone after the wait, it is Alt-O.
  if (s.size() < 3) {
    if (expired) return {2, ScanEvent(AltLetterScan('o'))};
    return {};
  }
  size_t i = 2;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= s.size()) {
    if (expired || i > kMaxSequence) return {s.size(), std::nullopt};
    return {};
  }
  char final = s[i];
  size_t length = i + 1;
  if (length > kMaxSequence) return {length, std::nullopt};
  std::vector<int> p = Parameters(s.substr(2, i - 2));
  int modifier = p.size() > 1 ? p[1] : (p[0] > 1 ? p[0] : 1);  // "ESC O 5 D" or "ESC O 1;5D"
  if (std::optional<PcKey> key = LetterKey(final)) return {length, WithModifier(*key, modifier)};
  switch (final) {
    case 'a':
      return {length, ScanEvent(kUp.ctrl)};  // rxvt Ctrl-arrows
    case 'b':
      return {length, ScanEvent(kDown.ctrl)};
    case 'c':
      return {length, ScanEvent(kRight.ctrl)};
    case 'd':
      return {length, ScanEvent(kLeft.ctrl)};
    case 'M':
      return {length, KeyEvent("\r")};  // keypad Enter
    default:
      break;
  }
  // Application keypad: j * k + l , m - n . o / p-y 0-9, X =.
  if (final >= 'j' && final <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return {length, KeyEvent(std::string(1, kKeypad[final - 'j']))};
  }
  if (final == 'X') return {length, KeyEvent("=")};
  return {length, std::nullopt};
}

KeyDecoder::Step KeyDecoder::DecodeHigh(std::string_view s, bool expired) const {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  unsigned char low = lead & 0x7f;
  if (utf8_) {
    size_t need = 0;
    char32_t cp = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
      need = 2;
      cp = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      need = 3;
      cp = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      need = 4;
      cp = lead & 0x07;
    }
    bool valid = need != 0;
    size_t i = 1;
    for (; valid && i < need && i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      unsigned char min = 0x80, max = 0xbf;
      if (i == 1 && lead == 0xe0) min = 0xa0;
      if (i == 1 && lead == 0xed) max = 0x9f;
      if (i == 1 && lead == 0xf0) min = 0x90;
      if (i == 1 && lead == 0xf4) max = 0x8f;
      if (c < min || c > max) valid = false;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (valid && i < need) {
      if (!expired) return {};
      valid = false;
    }
    if (valid) {
      std::optional<uint8_t> code = UnicodeToCp437(cp);
      if (!code) return {need, std::nullopt};
      return {need, KeyEvent(std::string(1, static_cast<char>(*code)))};
    }
    // Not UTF-8: a meta-bit key.
    if (IsLetter(low)) return {1, ScanEvent(AltLetterScan(low))};
    return {1, std::nullopt};
  }
  if (IsLetter(low)) return {1, ScanEvent(AltLetterScan(low))};
  std::optional<uint8_t> code = UnicodeToCp437(lead);  // Latin-1
  if (!code) return {1, std::nullopt};
  return {1, KeyEvent(std::string(1, static_cast<char>(*code)))};
}

// The base table of keys looked up in the terminal's description, by terminfo name.
void AddKeySequences(KeyDecoder& decoder, std::string (*keyCap)(const char* name)) {
  struct Named {
    const char* name;
    int scan;
  };
  static constexpr Named kKeys[] = {
      {"kcuu1", 72},  {"kcud1", 80},  {"kcub1", 75},  {"kcuf1", 77}, {"kpp", 73},   {"knp", 81},
      {"khome", 71},  {"kend", 79},   {"kich1", 82},  {"kdch1", 83}, {"kcbt", 15},  {"kf1", 59},
      {"kf2", 60},    {"kf3", 61},    {"kf4", 62},    {"kf5", 63},   {"kf6", 64},   {"kf7", 65},
      {"kf8", 66},    {"kf9", 67},    {"kf10", 68},   {"kf11", 133}, {"kf12", 134}, {"kLFT5", 115},
      {"kRIT5", 116}, {"kNXT5", 118}, {"kPRV5", 132},
  };
  for (const Named& key : kKeys) {
    std::string bytes = keyCap(key.name);
    if (!bytes.empty()) decoder.AddSequence(bytes, ExtendedKey(key.scan));
  }
}

}  // namespace kivo
