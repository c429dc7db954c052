// Code page 437 stand-ins for terminals without Unicode, and block characters for loaded
// glyphs. Every stand-in is a printable ASCII character or a line-drawing letter.
#include "platform/host/host_glyphs.h"

#include <cstdlib>
#include <string>

namespace kivo {

namespace {

// ASCII look-alikes of codes 0-31 (the symbols of the PC's control codes) and 128-255.
constexpr char kLow[] = " oo*****#o#mfdd*><|!PS_|^v><L-^v";
static_assert(sizeof kLow == 33);
constexpr char kHigh[] =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0
static_assert(sizeof kHigh == 129);

// Codes shown from the alternate character set: 'a' checkerboard, '0' solid block, the
// line letters for the single and double box frames, and a few symbols.
char LineDrawingOf(uint8_t code) {
  if (code >= 0xB0 && code <= 0xB2) return 'a';
  if (code >= 0xDB && code <= 0xDF) return '0';
  switch (code) {
    case 0xB3:
    case 0xBA:
      return 'x';
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB9:
      return 'u';
    case 0xB7:
    case 0xB8:
    case 0xBB:
    case 0xBF:
      return 'k';
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xD9:
      return 'j';
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return 'm';
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return 'v';
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return 'w';
    case 0xC3:
    case 0xC6:
    case 0xC7:
    case 0xCC:
      return 't';
    case 0xC4:
    case 0xCD:
      return 'q';
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8:
      return 'n';
    case 0xC9:
    case 0xD5:
    case 0xD6:
    case 0xDA:
      return 'l';
    case 0xF8:
      return 'f';  // degree
    case 0xF1:
      return 'g';  // plus-minus
    case 0xF2:
      return 'z';  // greater or equal
    case 0xF3:
      return 'y';  // less or equal
    case 0xE3:
      return '{';  // pi
    case 0x9C:
      return '}';  // pound
    default:
      return 0;
  }
}

}  // namespace

AsciiGlyph AsciiGlyphOf(uint8_t code) {
  if (char line = LineDrawingOf(code)) return {line, true};
  if (code < 32) return {kLow[code], false};
  if (code == 127) return {'^', false};
  if (code < 127) return {static_cast<char>(code), false};
  return {kHigh[code - 128], false};
}

int QuadrantMask(const uint8_t bitmap[16]) {
  int lit[4] = {0, 0, 0, 0};
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (bitmap[row] & (0x80 >> column)) ++lit[(row < 8 ? 0 : 2) + (column < 4 ? 0 : 1)];
    }
  }
  int mask = 0;
  for (int q = 0; q < 4; ++q)
    if (lit[q] * 2 >= 32) mask |= 1 << q;  // half of the 32 pixels or more
  return mask;
}

char32_t BlockGlyph(int mask) {
  // Indexed by the mask: bit 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  static constexpr char32_t kBlocks[16] = {
      0x0020, 0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
      0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588,
  };
  return kBlocks[mask & 15];
}

AsciiGlyph AsciiBlockGlyph(int mask) {
  static constexpr char kBlocks[] = " '`\".[/#,\\]#_###";
  static_assert(sizeof kBlocks == 17);
  if ((mask & 15) == 15) return {'0', true};
  return {kBlocks[mask & 15], false};
}

// The character set from the environment, as the C library would take it: LC_ALL, else
// LC_CTYPE, else LANG. Read directly, so that no locale needs loading.
bool Utf8Locale() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') break;
  }
  if (value == nullptr) return false;
  std::string lower;
  for (const char* p = value; *p != '\0'; ++p)
    lower += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// ASCII for a line-drawing letter on a terminal without that set.
char PlainLineDrawing(char letter) {
  switch (letter) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
      return ':';
    case '0':
      return '#';
    case 'f':
      return '\'';
    case 'g':
      return '#';
    case 'z':
      return '>';
    case 'y':
      return '<';
    case '{':
      return '*';
    case '}':
      return 'f';
    default:
      return '+';
  }
}

}  // namespace kivo
