// An in-memory DOS for tests: drives, directories and files by DOS path, printers and NUL
// as devices, the program path and command tail, and counters of what was read.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace kivo {

class ScriptedDos : public Dos {
 public:
  // Drive C: exists with its root as the current directory and is the current drive.
  explicit ScriptedDos(Runtime& runtime);

  // Set-up. Paths are full DOS paths ("C:\DOCS\A.TXT"), any case.
  void AddDrive(char letter);
  // Removes a drive with everything on it; the current drive moves to the first one left.
  void RemoveDrive(char letter);
  // A drive without a disk: it can be selected, but nothing on it is found.
  void SetDriveEmpty(char letter, bool empty = true);
  void AddDirectory(std::string_view path);  // parents are created too
  void AddFile(std::string_view path, std::string bytes);
  void SetCurrentDirectoryOf(char drive, std::string_view directory);  // "\DOCS"
  void SetProgramPath(std::string path) { programPath_ = std::move(path); }
  void SetCommandTail(std::string tail) { commandTail_ = std::move(tail); }
  // The words as a host's shell passes them: the tail becomes the words joined by blanks.
  void SetCommandWords(const std::vector<std::string>& words);
  // A file's time of last change, packed as DOS keeps it (see Dos::FileTime); a file that
  // has none set reports 12/20/26 10:00.
  void SetFileTime(std::string_view path, uint16_t date, uint16_t time);
  void SetDosVersion(int16_t major, int16_t minor) {
    major_ = major;
    minor_ = minor;
  }
  // The next write to this file (or device name such as "LPT1") fails with that text.
  void FailWritesTo(std::string_view path, std::string_view failureText);

  // Inspection.
  bool HasFile(std::string_view path) const;
  std::string FileBytes(std::string_view path) const;
  std::string PrinterBytes(std::string_view device) const;  // "LPT1", "PRN", ...
  int openFiles() const { return static_cast<int>(handles_.size()); }
  int readCalls = 0;                // ReadAt calls
  int64_t bytesRead = 0;            // bytes ReadAt delivered
  std::vector<std::string> opened;  // every name passed to Open, as passed

  // Dos.
  bool FileExists(std::string_view name) override;
  std::string GetCurrentDrive() override;
  std::string GetCurrentDirectory(std::string_view drive) override;
  // As DOS gives it: its names never change.
  std::string CurrentFolder() override;
  void SetCurrentDrive(std::string_view drive) override;
  bool DirectoryExists(std::string_view path) override;
  void GetDosVersion(int16_t& major, int16_t& minor) override;
  void SetExitCode(int16_t code) override;
  int ExitCode() override { return exitCode_; }
  std::string GetProgramPath() override { return programPath_; }
  std::string CommandTail() override { return commandTail_; }
  void FileWords(std::string& words, std::string& rest) override;
  // The files of the pattern's directory in the order of their names.
  bool FindFirstFile(std::string_view pattern, FoundFile& found) override;
  bool FindNextFile(FoundFile& found) override;
  int Open(std::string_view name, FileMode mode) override;
  int OpenMemoryFile(std::string bytes) override;
  int32_t Length(int handle) override;
  uint32_t FileTime(int handle) override;
  int32_t ReadAt(int handle, int32_t position, char* buffer, int32_t count) override;
  bool ReadLine(int handle, std::string& line) override;
  void Write(int handle, std::string_view bytes) override;
  void Close(int handle) override;
  void CloseAll() override;

 private:
  struct Handle {
    std::string key;  // file path key, or "DEV:LPT1" / "DEV:NUL"
    FileMode mode;
    size_t linePos = 0;
  };
  // A DOS path resolved against the current drive and directory, in capitals; "" if bad.
  std::string Resolve(std::string_view name) const;
  // Resolution as DOS does it for an open or a search: every directory on the way must exist,
  // "." and ".." are entries that the root does not have, names are cut to 8.3.
  enum class Where { kFound, kBadName, kNoDrive, kNoPath };
  Where Locate(std::string_view name, bool checkDirectories, std::string& key) const;
  bool IsDirectory(const std::string& key) const;
  // The directory part of a device name ("", "C:", "\DOCS\") names an existing directory.
  bool DeviceDirectoryFound(std::string_view directory) const;

  Runtime& runtime_;
  std::set<char> drives_;
  std::set<char> emptyDrives_;
  char currentDrive_ = 'C';
  std::map<char, std::string> currentDirectory_;
  std::set<std::string> directories_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> devices_;
  std::map<std::string, std::string> failWrites_;
  std::map<int, Handle> handles_;
  int nextHandle_ = 1;
  std::string programPath_ = "C:\\KIVO.EXE";
  std::string commandTail_;
  std::string commandWords_;
  std::map<std::string, uint32_t> fileTimes_;  // date << 16 | time
  std::vector<std::string> found_;             // what the last FindFirstFile matched
  size_t foundNext_ = 0;
  int16_t major_ = 6, minor_ = 22;
  int exitCode_ = 0;
};

}  // namespace kivo
