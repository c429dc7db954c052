// The list of files a file viewer shows, and the rules that make it.
#pragma once

#include <cstdint>
#include <string>

#include "program/program.h"

namespace kivo {

// The files in the order they are shown, in one string: each file's full path (as Open
// takes it) and a NUL, then the name shown for it when that differs from the path's last
// level (else nothing) and a NUL. A file found twice (the same path) is listed once. The
// list holds what the memory beside the read-ahead window allows; files past that are left
// out.
struct FileList {
  std::string entries;
  int16_t count = 0;
};

// File index (from 1 to count): its path, and in shown the name the user knows it by. Both
// stay valid while the list is unchanged.
const char* FileAt(const FileList& list, int16_t index, const char*& shown);

// A file spec as a path into path, taken from folder (Dos::CurrentFolder, or a list
// file's folder; path may be folder itself): a name without drive and folder is in folder;
// a name with its drive, or from the root ("\X", the current drive's), stays as it is. A folder (a
// name that ends in "\", "/" or ":", or names a directory) becomes its "*.*". Names keep their
// length and letter case, so that a host finds long names as they are.
void CompletedSpec(Dos& dos, const char* spec, const std::string& folder, std::string& path);

// The list of this run: the file words of the command line (a host's) and the matches of
// the file spec; else the lines of the last "@" list file, taken from the list file's folder;
// else *.DOC, *.TXT and *.BAT of the current directory, in that order. Ends the run with a
// message naming what matched nothing, and exit code 1, when nothing matches (a list file
// that cannot be read matches nothing).
void BuildFileList(Program& p, FileList& list);

}  // namespace kivo
