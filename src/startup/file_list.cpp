// The file list. Under DOS a file spec is completed to a full path before the directory
// search (the current drive and directory put in front), so that the list still names its
// files after a change of directory in the command shell; the search itself is the
// platform's (DOS functions 4Eh and 4Fh). Written for the DOS build's code room: one string, plain
// loops over NUL-ended texts.
#include "startup/file_list.h"

#include <cstring>

#include "document/named_file.h"
#include "platform/dos_names.h"

namespace kivo {

namespace {

// The list may use the free string space that the read-ahead window and a 6,000-byte read
// leave, and at least this much.
constexpr int32_t kKeptForReading = 34000;
constexpr int32_t kSmallestList = 2000;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The text after the NUL-ended text at s.
const char* Next(const char* s) {
  return s + std::strlen(s) + 1;
}

// text and its NUL at the end of texts.
void AddText(std::string& texts, const std::string& text) {
  texts.append(text.c_str(), text.size() + 1);
}

// The length of path's folder: up to its last separator or drive colon.
size_t FolderLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i] != '\0'; ++i)
    if (IsSeparator(path[i]) || path[i] == ':') length = i + 1;
  return length;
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
  // A name with its drive or from the root is not in the folder.
  const bool inFolder = !IsSeparator(spec[0]) && (spec[0] == '\0' || spec[1] != ':');
  path.assign(folder, 0, inFolder ? folder.size() : 0);
  path += spec;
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
  const size_t budget = static_cast<size_t>(room > kSmallestList ? room : kSmallestList);
  // The folder names are kept against ("C:\\DOCS\\" under DOS, "" on a host).
  std::string folder = dos.CurrentFolder();

  // The file specs, each followed by a NUL: the file words and the file spec; else a list
  // file's lines; else the three patterns. The message names what matched nothing.
  std::string& specs = p.fileWords;
  std::string path;
  if (!p.fileSpec.empty()) AddText(specs, p.fileSpec);
  const char* failure = "No file matches \"\1\".\n";
  const std::string* named = &p.fileSpec;
  if (specs.empty() && !p.listFileName.empty()) {
    failure = "No file matches the list \"\1\".\n";
    named = &p.listFileName;
    if (dos.FileExists(p.listFileName)) {
      // Names in the list are taken from the list file's folder.
      CompletedSpec(dos, p.listFileName.c_str(), folder, folder);
      folder.resize(FolderLength(folder.c_str()));
      const int file = dos.Open(p.listFileName, FileMode::Input);
      while (dos.ReadLine(file, path)) {
        path.erase(path.find_last_not_of(' ') + 1);  // blanks behind a name are no part of it
        if (!path.empty()) AddText(specs, path);
      }
      dos.Close(file);
    }
  } else if (specs.empty()) {
    failure = "No file matches *.DOC, *.TXT or *.BAT.\n";
    specs.assign("*.DOC\0*.TXT\0*.BAT", 18);
  }

  FoundFile found;
  for (const char* spec = specs.c_str(); spec < specs.c_str() + specs.size(); spec = Next(spec)) {
    CompletedSpec(dos, spec, folder, path);
    if (!dos.FindFirstFile(path, found)) continue;
    const size_t levels = FolderLength(path.c_str());
    // A search finds a name once, so only the files of earlier searches are looked at.
    const size_t earlier = list.entries.size();
    do {
      path.resize(levels);
      path += found.name;
      const char* listed = list.entries.c_str();
      const char* const last = listed + earlier;
      while (listed < last && path != listed) listed = Next(Next(listed));
      if (listed < last) continue;
      if (list.count == INT16_MAX ||
          list.entries.size() + path.size() + found.shownName.size() + 2 > budget)
        break;
      AddText(list.entries, path);
      AddText(list.entries, found.shownName);
      ++list.count;
    } while (dos.FindNextFile(found));
  }
  if (list.count == 0) EndWithMessage(p, failure, *named);
}

}  // namespace kivo
