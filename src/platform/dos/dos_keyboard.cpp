// Int 16h function 01h tells whether a key is waiting without taking it; 00h then takes it as
// scan code (high byte) and character (low byte). Shift, Ctrl and Alt are folded into those
// codes by the BIOS (Shift-Tab is 0/15, Alt-E 0/18, Ctrl-F character 6).
#include "platform/dos/dos_keyboard.h"

#include "platform/dos/dos_calls.h"

namespace kivo {

std::string DosKeyboard::ReadKey() {
  display_.Show();
  if (!bios::KeyWaiting()) return {};
  const uint16_t key = bios::ReadKey();
  const char character = static_cast<char>(key & 0xFF);
  if (character != 0) return std::string(1, character);
  std::string extended(2, '\0');
  extended[1] = static_cast<char>(key >> 8);
  return extended;
}

}  // namespace kivo
