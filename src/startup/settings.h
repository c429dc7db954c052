// The settings file KIVO.INI, the colour scheme and the printer control strings.
#pragma once

#include <string>

#include "program/program.h"

namespace kivo {

// The second half of the configuration step.
void LoadSettings(Program& p);

// "(NONE)" becomes empty; "/ddd" becomes the character with that code. A code above 255 is
// the illegal-function-call failure.
void ExpandEscapes(Machine& m, std::string& value);

void MakeAttribute(int16_t fg, int16_t bg, int16_t& attribute);

}  // namespace kivo
