// The logo block: a few replacement glyphs and the logo string made of their codes.
#pragma once

#include <string>
#include <string_view>

#include "program/program.h"

namespace kivo {

void LoadLogo(Program& p, std::string_view logoFileName, int16_t logoBlockNumber,
              std::string& logoString);

}  // namespace kivo
