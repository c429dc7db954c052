// Text search in the document file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/program.h"

namespace kivo {

// "/", "\", F, f: asks for the text and searches from the start of the document.
void SearchPrompt(Program& p);
// F3: searches again from the byte after the last match's first byte.
void SearchAgain(Program& p);
void FindText(Program& p, std::string_view searchText, int32_t start, std::string_view caseFlag);

}  // namespace kivo
