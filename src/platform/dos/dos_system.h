// MS-DOS itself (int 21h): files, drives, directories, the version, the program's own path
// and command tail from its PSP, and the exit code. The guarded services answer through their
// results; the run-time file services end the run through Runtime::Fail when DOS refuses,
// with DOS's error code turned into the run-time failure text, and show the screen before
// they open, read or write, and before a close that ends writing
// (DosDisplay::ShowBeforeSlowStep).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_display.h"
#include "platform/line_input.h"
#include "platform/machine.h"

namespace kivo {

// The failure text for a DOS error code, on a device (a printer) or on a disk.
std::string_view DosFailureText(uint16_t error, bool device = false);

class DosSystem : public Dos {
 public:
  DosSystem(Runtime& runtime, DosDisplay& display) : runtime_(runtime), display_(display) {}

  bool FileExists(std::string_view name) override;
  std::string GetCurrentDrive() override;
  std::string GetCurrentDirectory(std::string_view drive) override;
  std::string CurrentFolder() override;
  void SetCurrentDrive(std::string_view drive) override;
  bool DirectoryExists(std::string_view path) override;
  void GetDosVersion(int16_t& major, int16_t& minor) override;
  void SetExitCode(int16_t code) override { exitCode_ = code & 0xFF; }
  int ExitCode() override { return exitCode_; }
  std::string GetProgramPath() override;
  std::string CommandTail() override;
  bool FindFirstFile(std::string_view pattern, FoundFile& found) override;
  bool FindNextFile(FoundFile& found) override;

  int Open(std::string_view name, FileMode mode) override;
  int32_t Length(int handle) override;
  uint32_t FileTime(int handle) override;
  int32_t ReadAt(int handle, int32_t position, char* buffer, int32_t count) override;
  bool ReadLine(int handle, std::string& line) override;
  void Write(int handle, std::string_view bytes) override;
  void Close(int handle) override;
  void CloseAll() override;

 private:
  // DOS hands out handles 5 to 19 to a program (0 to 4 are the standard ones).
  static constexpr int kMaxHandles = 20;
  struct File {
    bool open = false;
    bool device = false;
    FileMode mode = FileMode::Binary;
    LineInput lines;  // what ReadLine has read ahead
  };
  File& Known(int handle);
  // The first or the next entry of the search, its name into found.
  bool FindNext(FoundFile& found, bool first);
  // Opens a name by the run-time rules: a device's form ("LPT1:", "LPT1:BIN" raw) opens the
  // device before its colon, and nothing else; no other colon past the drive's and no
  // wildcard. The handle, or -(DOS error), 123 for a bad name; nothing is left open then.
  int32_t OpenName(std::string_view name, FileMode mode, bool& deviceForm, bool& raw);
  [[noreturn]] void Fail(uint16_t error, uint16_t place, bool device = false);

  Runtime& runtime_;
  DosDisplay& display_;
  File files_[kMaxHandles];
  // The directory search's own record, lent to DOS as the transfer area for each call: the
  // search's state, then the entry found (attribute at 15h, name at 1Eh).
  uint8_t searchRecord_[43];  // written by FindFirstFile before any use
  int exitCode_ = 0;
};

}  // namespace kivo
