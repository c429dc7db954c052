// Marking a range of lines: Alt-M, Alt-B, Alt-U.
#pragma once

#include "program/program.h"

namespace kivo {

void MarkTopLine(Program& p);
void MarkBottomLine(Program& p);
void UnmarkLines(Program& p);

}  // namespace kivo
