// Screen composition: the whole viewer screen from the view state.
#pragma once

#include "program/program.h"

namespace kivo {

void DrawScreen(Program& p);

}  // namespace kivo
