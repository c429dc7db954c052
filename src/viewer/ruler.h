// The column ruler that replaces the top bar.
#pragma once

#include "startup/program.h"

namespace kivo {

void BuildRulerTemplate(Program& p);
void BuildRulerLine(Program& p);

}  // namespace kivo
