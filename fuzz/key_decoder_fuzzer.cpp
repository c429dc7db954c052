// Any bytes as terminal input through the host key decoder, which parses what the terminal
// (or anything writing to it) sends. The first byte picks the mode: bit 0 UTF-8, bits 1-3 how
// many bytes a read hands over at a time, bit 4 the wait running out after every read. Every
// event is a key of one character or NUL and a scan code, or a mouse report on a cell; after
// the wait runs out no byte stays held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/host_key_decoder.h"

namespace {

void Drain(kivo::KeyDecoder& decoder) {
  while (auto event = decoder.Next()) {
    if (event->kind == kivo::DecodedInput::Kind::Mouse) {
      if (event->mouse.column < 1 || event->mouse.row < 1) std::abort();
    } else if (event->key.empty() || event->key.size() > 2 ||
               (event->key.size() == 2 && event->key[0] != '\0')) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const size_t piece = 1 + ((mode >> 1) & 7);
  kivo::KeyDecoder decoder((mode & 1) != 0);
  decoder.AddSequence("\x1bOP", kivo::ExtendedKey(59));     // F1 as terminfo names it
  decoder.AddSequence("\x1b[11~", kivo::ExtendedKey(59));   // and as some terminals send it
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    decoder.Feed(bytes.substr(at, piece));
    Drain(decoder);
    if (mode & 16) {
      decoder.Expire();
      Drain(decoder);
    }
  }
  decoder.Expire();
  Drain(decoder);
  if (decoder.Waiting()) std::abort();
  return 0;
}
