// The file list. Under DOS a file spec is completed to a full path before the directory
// search (the current drive and directory put in front), so that the list still names its
// files after a change of directory in the command shell; the search itself is the
// platform's (DOS functions 4Eh and 4Fh). Written for the DOS build's code room: one string, plain
// loops over NUL-ended texts.
#include "startup/file_list.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos_names.h"

namespace kivo {

namespace {

// The list may use the free string space that the read-ahead window and a 6,000-byte read
// leave, and at least this much.
constexpr int32_t kKeptForReading = 34000;
constexpr int32_t kSmallestList = 2000;

// The messages when nothing is listed, by what the list was made from.
constexpr const char* kNoMatch[] = {
    "No file matches \"\1\".\n",
    "No file matches the list \"\1\".\n",
    "The list file \"\1\" cannot be read.\n",
    "No file matches *.DOC, *.TXT or *.BAT.\n",
};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The text after the NUL-ended text at s.
const char* Next(const char* s) {
  return s + std::strlen(s) + 1;
}

// The length of path's folder: up to its last separator or drive colon.
size_t FolderLength(std::string_view path) {
  return path.find_last_of("\\/:") + 1;
}

}  // namespace

const char* FileAt(const FileList& list, int16_t index, const char*& shown) {
  const char* path = list.entries.c_str();
  for (; index > 1; --index) path = Next(Next(path));
  shown = Next(path);
  if (*shown == '\0') shown = path + FolderLength(path);
  return path;
}

void CompletedSpec(Dos& dos, const char* spec, const std::string& folder, std::string& path) {
  if (spec[0] != '\0' && spec[1] == ':') {
    path.assign(spec);
  } else {
    // From the root: on the folder's drive, where it names one.
    const bool drive = folder.size() >= 2 && folder[1] == ':';
    path.assign(folder, 0, !IsSeparator(spec[0]) ? folder.size() : drive ? 2 : 0);
    path += spec;
  }
  // A folder's files: the name ends in a separator or a colon, or names a directory.
  const char last = path.back();
  if (IsSeparator(last) || last == ':') {
    path += "*.*";
  } else if (!HasWildcard(path) && dos.DirectoryExists(path)) {
    path += "\\*.*";
  }
}

void BuildFileList(Program& p, FileList& list) {
  Machine& m = p.machine;
  Dos& dos = m.dos;
  const int32_t room = m.freeStringSpace - kKeptForReading;
  list.budget = static_cast<size_t>(room > kSmallestList ? room : kSmallestList);
  // The folder names are kept against ("C:\DOCS\" under DOS, "" on a host).
  std::string folder = dos.CurrentFolder();

  // The file specs, each followed by a NUL: the file words, then the file
  // specification, which must match; else a list file's lines; else the three patterns.
  std::string& specs = p.fileWords;
  size_t fileSpec = std::string::npos;  // where the file specification stands in specs
  const std::string* named = &p.fileSpec;
  int failure = 0;
  if (!p.fileWords.empty() || !p.fileSpec.empty()) {
    if (!p.fileSpec.empty()) {
      fileSpec = specs.size();
      specs.append(p.fileSpec.c_str(), p.fileSpec.size() + 1);
    }
  } else if (!p.listFileName.empty()) {
    named = &p.listFileName;
    failure = 2;
    if (dos.FileExists(p.listFileName)) {
      failure = 1;
      // Names in the list are taken from the list file's folder.
      CompletedSpec(dos, p.listFileName.c_str(), folder, folder);
      folder.resize(FolderLength(folder));
      const int file = dos.Open(p.listFileName, FileMode::Input);
      std::string line;
      while (dos.ReadLine(file, line)) {
        line.erase(line.find_last_not_of(' ') + 1);  // blanks behind a name are no part of it
        if (!line.empty()) specs.append(line.c_str(), line.size() + 1);
      }
      dos.Close(file);
    }
  } else {
    failure = 3;
    specs.assign("*.DOC\0*.TXT\0*.BAT", 18);
  }

  std::string path;
  FoundFile found;
  bool refused = false;
  for (size_t at = 0; at < specs.size(); at += std::strlen(specs.c_str() + at) + 1) {
    CompletedSpec(dos, specs.c_str() + at, folder, path);
    if (!dos.FindFirstFile(path, found)) {
      refused = refused || at == fileSpec;
      continue;
    }
    const size_t levels = FolderLength(path);
    // A search finds a name once, so only the files of earlier searches are looked at.
    const size_t earlier = list.entries.size();
    do {
      path.resize(levels);
      path += found.name;
      const char* listed = list.entries.c_str();
      while (listed < list.entries.c_str() + earlier && path != listed) listed = Next(Next(listed));
      if (listed < list.entries.c_str() + earlier) continue;
      if (list.count == INT16_MAX ||
          list.entries.size() + path.size() + found.shownName.size() + 2 > list.budget) {
        list.full = true;
        break;
      }
      list.entries.append(path.c_str(), path.size() + 1);
      list.entries.append(found.shownName.c_str(), found.shownName.size() + 1);
      ++list.count;
    } while (dos.FindNextFile(found));
  }
  if (refused || list.count == 0) {
    PrintLines(m, kNoMatch[failure], *named);
    dos.SetExitCode(1);
    m.runtime.EndProgram();
  }
}

}  // namespace kivo
