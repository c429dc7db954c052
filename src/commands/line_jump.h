// Line jump (G, g, #, +, -) and the command shell (Alt-J, Alt-G).
#pragma once

#include "startup/program.h"

namespace kivo {

void GotoLine(Program& p);
void CommandShell(Program& p);

}  // namespace kivo
