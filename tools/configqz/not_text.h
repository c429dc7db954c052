// Signs that an input is not text, looked for as file(1) and less(1) look for them: a known
// signature at the start (compressed data, archives, images, programs, UTF-16), a NUL byte,
// or a run of control bytes that text does not hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace configqz {

// Bytes of the start that NotTextAtStart needs, when the input has that many.
constexpr size_t kSignatureWindow = 64;

// Control bytes in a row that make an input binary; fewer are taken as text (a stray ^A).
constexpr int kControlRun = 4;

// What the input is, as "a gzip-compressed file (it starts with 1F 8B); decompress it first",
// when its start is a known kind of file that is not text.
std::optional<std::string> NotTextAtStart(std::string_view start);

// A control byte that text does not hold: all but BEL, BS, tab, LF, VT, FF, CR, Ctrl-Z (the DOS
// end of file) and Esc (colours in logs); DEL too. NUL is one.
bool IsBinaryControl(uint8_t byte);

}  // namespace configqz
