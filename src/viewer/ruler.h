// The column ruler that replaces the top bar.
#pragma once

#include "program/program.h"

namespace kivo {

void BuildRulerTemplate(Program& p);
void BuildRulerLine(Program& p);

}  // namespace kivo
