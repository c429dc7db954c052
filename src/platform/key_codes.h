// PC key codes as the program dispatches them: a one-character key is its character code, an
// extended key (NUL followed by a scan code) is minus its scan code, 0 is no key.
#pragma once

#include <cstdint>
#include <string>

namespace kivo {

// Character keys.
constexpr int16_t kKeyCtrlF = 6;
constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyTab = 9;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyCtrlP = 16;
constexpr int16_t kKeyEsc = 27;

// Extended keys.
constexpr int16_t kKeyShiftTab = -15;
constexpr int16_t kKeyAltE = -18;
constexpr int16_t kKeyAltR = -19;
constexpr int16_t kKeyAltU = -22;
constexpr int16_t kKeyAltP = -25;
constexpr int16_t kKeyAltD = -32;
constexpr int16_t kKeyAltG = -34;
constexpr int16_t kKeyAltJ = -36;
constexpr int16_t kKeyAltC = -46;
constexpr int16_t kKeyAltB = -48;
constexpr int16_t kKeyAltM = -50;
constexpr int16_t kKeyF1 = -59;
constexpr int16_t kKeyF3 = -61;
constexpr int16_t kKeyHome = -71;
constexpr int16_t kKeyUp = -72;
constexpr int16_t kKeyPgUp = -73;
constexpr int16_t kKeyLeft = -75;
constexpr int16_t kKeyRight = -77;
constexpr int16_t kKeyEnd = -79;
constexpr int16_t kKeyDown = -80;
constexpr int16_t kKeyPgDn = -81;
constexpr int16_t kKeyIns = -82;
constexpr int16_t kKeyDel = -83;
constexpr int16_t kKeyCtrlLeft = -115;
constexpr int16_t kKeyCtrlRight = -116;
constexpr int16_t kKeyCtrlPgDn = -118;
constexpr int16_t kKeyCtrlPgUp = -132;

// Keys without a command, which the viewer answers with a beep.
constexpr int16_t kKeyAltA = -30;
constexpr int16_t kKeyAltF = -33;
constexpr int16_t kKeyAltZ = -44;
constexpr int16_t kKeyAltX = -45;
constexpr int16_t kKeyF2 = -60;
constexpr int16_t kKeyF4 = -62;
constexpr int16_t kKeyAlt1 = -120;
constexpr int16_t kKeyAlt2 = -121;

// The keyboard's text for a key code: the character, or NUL and the scan code.
inline std::string KeyTextOf(int16_t keyCode) {
  if (keyCode >= 0) return std::string(1, static_cast<char>(keyCode));
  std::string text(1, '\0');
  text += static_cast<char>(-keyCode);
  return text;
}

}  // namespace kivo
