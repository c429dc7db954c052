// The settings file KIVO.INI, the colour scheme and the printer control strings.
#pragma once

#include <string>

#include "program/program.h"

namespace kivo {

// The second half of the configuration step.
void LoadSettings(Program& p);

// "(NONE)" becomes empty; "/ddd" becomes the character with that code. False when a code is
// above 255 and so no character (the value is then left half expanded).
bool ExpandEscapes(std::string& value);

void MakeAttribute(int16_t fg, int16_t bg, int16_t& attribute);

}  // namespace kivo
