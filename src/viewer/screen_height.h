// Alt-E: 25 rows or the tallest height the adapter offers.
#pragma once

#include "program/program.h"

namespace kivo {

void SwitchScreenHeight(Program& p);

}  // namespace kivo
