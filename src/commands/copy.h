// Copy and print: the dialog on the status row, the byte copy from the document file, and the
// printer's page eject.
#pragma once

#include <string_view>

#include "program/program.h"

namespace kivo {

// Which dialog runs: a copy to a file named in it (its question begins "COPY"), or a print to
// the printer port ("PRINT").
enum class CopyMode : uint8_t { kCopy, kPrint };
// How the target is opened: written from its start, or appended to.
enum class OpenMode : uint8_t { kOverwrite, kAppend };

void CopyDialog(Program& p, CopyMode modeWord);
void CopyLines(Program& p, int16_t first, int16_t last, std::string_view target,
               OpenMode openMode);
// Ctrl-F and Ctrl-P: form feed and line end to the printer port.
void PageEject(Program& p);

}  // namespace kivo
