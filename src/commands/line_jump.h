// Line jump (G, g, #, +, -) and the command shell (Alt-J, Alt-G).
#pragma once

#include <cstdint>
#include <string_view>

#include "program/program.h"

namespace kivo {

void GotoLine(Program& p);
void CommandShell(Program& p);

// The numeric value of an entry as the line jump reads it: leading blanks skipped, then an
// optional sign, digits, decimal point and fraction, exponent; rounded to the nearest integer
// (halves to the even neighbour) and held to -32768..32767. No leading number gives 0.
int16_t EntryNumber(std::string_view entry);

}  // namespace kivo
