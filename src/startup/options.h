// The configuration step: options from the defaults slot and the command line, then the
// settings file, the colour scheme and the attributes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/program.h"

namespace kivo {

// Fills slots[0..count-1]: tokens in 1..count-1, the unsplit remainder in 0.
void SplitTokens(std::string_view text, std::string_view delimiter, std::string* slots, int count);

// Both halves, in order. Does not return when the usage text is shown.
void LoadConfiguration(Program& p);

}  // namespace kivo
