// Terminal input bytes to PC keys and mouse reports. A pure parser: bytes and the caller's
// "the wait ran out" in, events out; it never drops a byte that could still start a sequence.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// One xterm mouse report, in terminal cells counted from 1.
struct MouseReport {
  enum class Action { Press, Release, Motion, Wheel };
  Action action = Action::Motion;
  int button = -1;  // 0 left, 1 right, 2 middle, -1 none; Wheel: 0 up, 1 down, 2 left, 3 right
  int column = 1;
  int row = 1;
};

// A decoded event: a key as the PC keyboard read returns it (one character, or NUL and the
// scan code), or a mouse report.
struct DecodedInput {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  std::string key;
  MouseReport mouse;
};

// The key string of an extended key: NUL followed by the scan code.
std::string ExtendedKey(int scanCode);

class KeyDecoder;
// Adds the sequences a terminal's description names for the keys the program reads (cursor
// keys, PgUp/PgDn, Home/End, F1-F12, Shift-Tab, Ctrl-Left/Right, ...): keyCap gives the
// sequence of a key capability by its terminfo name ("kcuu1"), "" when there is none.
void AddKeySequences(KeyDecoder& decoder, std::string (*keyCap)(const char* name));

class KeyDecoder {
 public:
  // utf8: bytes of 80h and above are UTF-8 characters (converted to code page 437); otherwise
  // they are meta-bit Alt keys or Latin-1 characters.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // A further escape sequence (from terminfo) and the key it stands for.
  void AddSequence(std::string_view bytes, std::string key);

  void Feed(std::string_view bytes);
  // The next complete event, or nothing while the held bytes may still grow into a sequence.
  std::optional<DecodedInput> Next();
  // True while bytes are held that more input could complete (a lone Esc, half a sequence).
  bool Waiting() const;
  // The wait for the rest of a sequence ran out: a lone Esc becomes the Esc key, an
  // unfinished sequence is dropped. The resulting events come from Next().
  void Expire();

 private:
  struct Step {
    size_t length = 0;                  // bytes consumed; 0 means incomplete
    std::optional<DecodedInput> event;  // none: the bytes are dropped
  };
  Step Decode(std::string_view s, bool expired) const;
  Step DecodeEscape(std::string_view s, bool expired) const;
  Step DecodeCsi(std::string_view s, bool expired) const;
  Step DecodeSs3(std::string_view s, bool expired) const;
  Step DecodeHigh(std::string_view s, bool expired) const;

  struct Sequence {
    std::string bytes;
    std::string key;
  };
  bool utf8_;
  std::vector<Sequence> extra_;
  std::string buffer_;
  std::deque<DecodedInput> ready_;
};

}  // namespace kivo
