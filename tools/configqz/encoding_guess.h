// The evidence configqz weighs when it reads a text with --encoding auto: how much of it is
// well-formed UTF-8, and whether the bytes it reads as code page 437 look like Latin-1.
#pragma once

#include <cstdint>
#include <string_view>

namespace configqz {

struct Utf8Count {
  long valid = 0;    // multi-byte sequences that are well formed
  long invalid = 0;  // bytes that begin no well-formed sequence
};

// Counts the non-ASCII material of bytes. A sequence cut by the end of bytes counts only when
// atEnd says the input ends there too.
Utf8Count CountUtf8(std::string_view bytes, bool atEnd);

// A text whose non-ASCII bytes count so is UTF-8 with a few stray bytes at most: it has
// well-formed sequences, and at most one invalid byte for every four of them.
bool ReadsAsUtf8(const Utf8Count& count);

enum class HighByteSign { None, Latin1, Cp437 };

// What a byte of 128 or above says about the text it stands in, from its neighbours: a
// letter in Latin-1 (or the Windows-1252 apostrophe) beside an ASCII letter, where code page
// 437 has a line-drawing, Greek or mathematical character, points to Latin-1; a letter of code
// page 437 beside an ASCII letter points to code page 437.
HighByteSign HighByteSignOf(uint8_t previous, uint8_t byte, uint8_t next);

}  // namespace configqz
