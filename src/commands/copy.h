// Copy and print: the dialog on the status row, the byte copy from the document file, and the
// printer's page eject.
#pragma once

#include <string_view>

#include "program/program.h"

namespace kivo {

void CopyDialog(Program& p, std::string_view modeWord);
void CopyLines(Program& p, int16_t first, int16_t last, std::string_view target,
               std::string_view openMode);
// Ctrl-F and Ctrl-P: form feed and line end to the printer port.
void PageEject(Program& p);

}  // namespace kivo
