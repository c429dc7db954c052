// The help screen (F1).
#pragma once

#include "program/program.h"

namespace kivo {

void ShowHelp(Program& p);

}  // namespace kivo
