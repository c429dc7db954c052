// A named file shown through a converted copy held in memory, where the platform keeps such
// files (the host): every Part then reads the text it expects, CR LF after every line.
#pragma once

#include "program/program.h"

namespace kivo {

// Replaces file 1, a named file whose table ScanLineTable built, by a copy of its text with
// tabs expanded to the next multiple of 8 columns (as configqz expands them for a document)
// and CR LF after every line (UTF-8 text, utf8Text, converted to code page 437 as configqz
// converts it, a byte order mark dropped), and builds the copy's table; the file itself stays open as
// sourceFile with sourceStarts, so that a copy of lines writes its own bytes. False when a
// line grows past 32,767 characters, with file 1 left as it was.
bool ExpandTabsInCopy(Program& p);

}  // namespace kivo
