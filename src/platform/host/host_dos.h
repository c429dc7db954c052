// DOS on the host: drives over host directories, printers, serial ports and NUL, the running
// executable as the program path. No DOS name reaches the host file system except through the
// drive map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace kivo {

// Settings come from the environment only, never from a document or the settings file:
//   KIVO_DRIVES="C=/;D=/mnt/data"  drive letters to host directories (C: is "/" by default),
//                                  read at construction
//   KIVO_LPT1 .. KIVO_LPT4         a printer's destination, read when a job starts: a host file
//                                  or device path (appended to), or "|program arg ..." to pipe
//                                  the job into a command run without a shell. PRN is LPT1;
//                                  by default LPT1 goes to "|lp -o raw".
//   KIVO_COM1 .. KIVO_COM4         a serial port's destination, in the same form; AUX is COM1.
//                                  Not connected by default.
// A file viewer's list may name standard input as "-" (shown as "(standard input)"), and is
// standard input when nothing else is named and it is a pipe or a file; the keyboard is then
// read from the terminal (/dev/tty). A pipe is read to its end when first opened.
// Construction makes the process ignore SIGPIPE, so that a write into a closed pipe fails with
// EPIPE (a printer command that ended) instead of ending the program.
// Standard input as the text to view, when it is a pipe or a file: a descriptor of its own
// (else -1), the keyboard then read from the terminal (/dev/tty) where there is one to show
// the text on, as pagers do. The one place that decides which descriptor the keyboard
// reads; called before the terminal starts.
int TakeStandardInput();
class HostTerminal;

class HostDos : public Dos {
 public:
  HostDos(Runtime& runtime, int argc, char** argv);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  // The host path a DOS name stands for, as Open would use it; "" when it names no place.
  std::string HostPath(std::string_view dosName);
  // The DOS form (capitals, aliases) of a host path; "" when no drive maps it.
  std::string DosPath(std::string_view hostPath);
  // How long a printer may take no bytes, and its command run on after the last byte, before
  // the job is "Device timeout" (30 seconds unless a test shortens it).
  void SetPrinterTimeout(int milliseconds);
  // Standard input as a text to view, as TakeStandardInput gave it (-1: none); kept and
  // closed by this DOS.
  void SetStandardInput(int fd);
  // The terminal that shows the screen before a slow step (a file opened, a write, a command);
  // none: nothing is shown.
  void ShowScreenOn(HostTerminal* terminal) { terminal_ = terminal; }
  // The plain line that explains the last failure of a host mapping (a printer's destination
  // and how to change it); "" when the failure has none.
  const std::string& FailureNote() const { return failureNote_; }

  bool FileExists(std::string_view name) override;
  std::string GetCurrentDrive() override;
  std::string GetCurrentDirectory(std::string_view drive) override;
  std::string CurrentFolder() override { return {}; }
  void SetCurrentDrive(std::string_view drive) override;
  bool DirectoryExists(std::string_view path) override;
  void GetDosVersion(int16_t& major, int16_t& minor) override;
  void SetExitCode(int16_t code) override;
  int ExitCode() override { return exitCode_; }
  std::string GetProgramPath() override;
  std::string CommandTail() override { return commandTail_; }
  void FileWords(std::string& words, std::string& rest) override;
  // Over the host directory's listing and the DOS names it gives: a pattern with "*" or "?"
  // matches entries by their DOS names (dot files are hidden), in the order of the host
  // names; a name without them is found as LocateHostPath finds it, long names included.
  bool FindFirstFile(std::string_view pattern, FoundFile& found) override;
  bool FindNextFile(FoundFile& found) override;
  bool IsCopyTarget(std::string_view name) override;

  int Open(std::string_view name, FileMode mode) override;
  int OpenMemoryFile(std::string bytes) override;
  int32_t Length(int handle) override;
  uint32_t FileTime(int handle) override;
  int32_t ReadAt(int handle, int32_t position, char* buffer, int32_t count) override;
  int32_t ReadAtLong(int handle, int64_t position, char* buffer, int32_t count) override;
  bool ReadLine(int handle, std::string& line) override;
  void Write(int handle, std::string_view bytes) override;
  void Close(int handle) override;
  void CloseAll() override;

 private:
  struct State;
  // Takes over the process's working directory when it changed since it was last seen.
  void FollowWorkingDirectory();
  // Standard input ("-") as an open file: a file where it lies, a pipe through its spool.
  int OpenStandardInput(FileMode mode);
  // A printer's job failed: the note says where it went and why, then "Device timeout".
  void FailPrinter(std::string note, uint16_t place);
  // Shows the screen on the terminal, if there is one, before a slow step.
  void ShowBeforeSlowStep(bool longStepsOnly = false);
  // Shows the screen, if there is one, before a file is opened to be read.
  void ShowBeforeOpen();
  Runtime& runtime_;
  HostTerminal* terminal_ = nullptr;
  std::unique_ptr<State> state_;
  std::string commandTail_;
  std::string commandWords_;  // each followed by a NUL
  std::string failureNote_;
  int exitCode_ = 0;
};

}  // namespace kivo
