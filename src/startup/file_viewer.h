// The file viewer: the files of the list, each viewed in turn as file 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/program.h"

namespace kivo {

// Builds the list (ending the run when nothing matches) and views its files, from the first:
// the document view's result 1 opens the next file, -1 the previous one, 0 ends. Where the
// output is a file or a pipe, every file's text is written in turn instead.
void ViewNamedFiles(Program& p);

// The title field of file index of count, into title: its name and, in a list of more than one, its
// place ("NOTES.TXT 2/5"); a long name is cut so that the place stays in the 29 columns.
void FileTitle(std::string_view name, int16_t index, int16_t count, std::string& title);

}  // namespace kivo
