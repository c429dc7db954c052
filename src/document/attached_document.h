// The attached document: the document block in the executable tail.
#pragma once

#include <string_view>

#include "program/program.h"

namespace kivo {

// Takes title and date from their slots, opens the program's own executable as file 1 and
// loads the document block into the view state and LineTable. False (with the message
// printed and exit code 1 set) when the block's lineCount is outside 1 to 16000.
bool LoadDocumentBlock(Program& p, std::string_view titleSlot, std::string_view dateSlot);

// Whether the program's own executable is a file viewer: its tail block 2 is the mark of
// length kNoDocumentBlockLength where a document carries its document block. Read through
// the reads that load a document, so a tail too short to hold block 2's length ends the run
// with the failure line as loading the document would.
bool IsFileViewer(Program& p);

// LoadDocumentBlock, ending the program when the block is refused. The entry sequence then
// hands the open document to the document view.
void OpenAttachedDocument(Program& p, std::string_view titleSlot, std::string_view dateSlot);

}  // namespace kivo
