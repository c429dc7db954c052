// The document as plain lines, for a run whose output is a file or a pipe.
#pragma once

#include "program/program.h"

namespace kivo {

// Writes every line of the attached document, in order, through the console's plain-line
// output; the lines are read from file 1 in chunks, as the screen reads them.
void WriteDocumentText(Program& p);

}  // namespace kivo
