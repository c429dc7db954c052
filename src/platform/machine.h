// The PC services the program runs on, as interfaces. The logic reaches the operating
// system only through a Machine; the host build, the scripted test build and the DOS build
// each supply one (README.md in this folder maps who uses what).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

constexpr int kColumns = 80;
constexpr int kMaxRows = 50;

// One character cell of the text screen: a code page 437 character and its attribute
// (background in bits 4-6, foreground in bits 0-3, blink in bit 7).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// Text-mode video memory and the console's cursor and current colours. Rows and columns
// count from 1. Only the console services (console.h) and the hosts touch it.
struct VideoMemory {
  int rows = 25;
  Cell cells[kMaxRows][kColumns];
  int cursorRow = 1;
  int cursorColumn = 1;
  int16_t fg = 7;  // 0-31; 16 and above blink
  int16_t bg = 0;  // 0-15
  // Counts every change of a cell, so a test can tell whether anything was drawn.
  uint32_t writes = 0;

  Cell& At(int row, int column) { return cells[row - 1][column - 1]; }
  const Cell& At(int row, int column) const { return cells[row - 1][column - 1]; }
};

// The display adapter: what cells alone cannot express.
class Display {
 public:
  virtual ~Display() = default;
  virtual bool EgaPresent() = 0;
  virtual bool VgaPresent() = 0;
  // Shows the screen with that many rows (25, 43 or 50, fewer than 25 on a display that is
  // shorter than the PC screen, or a height up to 50 that the display itself has); false when
  // the adapter cannot.
  virtual bool SetScreenRows(int rows) = 0;
  // The most rows the display can show at once. A PC adapter shows every height it accepts,
  // so by default nothing below kMaxRows limits it; a terminal has its own height.
  virtual int AvailableRows() { return kMaxRows; }
  virtual void Beep() = 0;
  // Replaces the shape of one character code; RestoreCharacterSet brings back the built-in set.
  virtual void LoadGlyph(uint8_t code, const uint8_t bitmap[16]) = 0;
  virtual void RestoreCharacterSet() = 0;
  // Text that the console printed, as it printed it: a host without a terminal writes it to
  // standard output as plain lines. A terminal host ignores it and shows video memory.
  virtual void ConsoleOutput(std::string_view text, bool endLine) = 0;
  // Called once when the full-screen viewer starts; a host without a terminal refuses here.
  virtual void EnterViewer() = 0;
  // True when there is no screen but a stream of plain lines (a host whose standard output
  // is a file or a pipe): the viewer then writes its document there instead of starting.
  virtual bool TextOnly() { return false; }
};

// The non-waiting keyboard read: "" when no key is waiting, one character, or NUL followed by
// the scan code for an extended key.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual std::string ReadKey() = 0;
  // The time on the Clock (its Milliseconds) by which a read must return even when nothing
  // comes, until lifted. A keyboard that lets an idle read wait for input uses it; one that
  // never waits ignores it.
  virtual void SetWaitLimit(uint32_t clockMilliseconds) { (void)clockMilliseconds; }
  virtual void LiftWaitLimit() {}
};

// The mouse driver. Positions are text cells from 1; limits are in the driver's pixels, 8 by
// 8 per cell.
class Mouse {
 public:
  virtual ~Mouse() = default;
  // The number of buttons, 0 when no mouse driver is installed (-1 stands for FFFFh).
  virtual int16_t Reset() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void GetPosition(int16_t& row, int16_t& column) = 0;
  // Presses of each button since the last query; the query resets both counts.
  virtual void GetPresses(int16_t& left, int16_t& right) = 0;
  virtual void SetLimits(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) = 0;
  virtual void SetPosition(int16_t row, int16_t column) = 0;
  // Wheel notches since the last query, negative for up (away from the user); the query
  // resets the count. A driver without a wheel reports none.
  virtual int16_t GetWheel() { return 0; }
};

// Milliseconds on a monotonic clock, for timed waits. The count runs on modulo 2^32, so the
// difference of two readings (in uint32_t) is the time between them, across midnight and
// across the wrap alike, for waits of up to 49 days.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Milliseconds() = 0;
};

// How a file is opened by the run-time file services.
enum class FileMode {
  Binary,  // read bytes at any position
  Input,   // read text lines
  Output,  // created empty, replacing any file of that name
  Append,  // written from the first Ctrl-Z among the last 128 bytes, or from the end
};

// An entry that the directory search found: a normal file (not a directory, not hidden), by
// the names it goes by.
struct FoundFile {
  std::string name;       // its name in its directory, as a path names it (8.3 under DOS)
  std::string shownName;  // the name the user knows when it differs (the host's own spelling
                          // of a long or lower-case name); empty otherwise
};

// MS-DOS. The guarded services (FileExists to FindNextFile) report every failure through
// their result. The run-time file services (Open to Close) end the run through
// Runtime::Fail when DOS refuses, as the PC's run-time library did.
class Dos {
 public:
  virtual ~Dos() = default;
  virtual bool FileExists(std::string_view name) = 0;
  virtual std::string GetCurrentDrive() = 0;
  virtual std::string GetCurrentDirectory(std::string_view drive) = 0;
  // The folder that relative names are kept against for the rest of the run: the current
  // drive and directory with a final "\" ("C:\DOCS\") under DOS, where a command shell can
  // change the current directory; "" on a host, whose shell cannot change the program's and
  // whose DOS names of long directory names may change as other entries come and go.
  virtual std::string CurrentFolder() = 0;
  virtual void SetCurrentDrive(std::string_view drive) = 0;
  virtual bool DirectoryExists(std::string_view path) = 0;
  virtual void GetDosVersion(int16_t& major, int16_t& minor) = 0;
  virtual void SetExitCode(int16_t code) = 0;
  // The exit code the program ends with: the low 8 bits of the last SetExitCode, else 0.
  virtual int ExitCode() = 0;
  // The full DOS path of the running executable in capitals; empty when unknown.
  virtual std::string GetProgramPath() = 0;
  // The command tail as DOS hands it over (on the host: the arguments joined by blanks).
  virtual std::string CommandTail() = 0;
  // The words of the command line that name existing files into words, each followed by a
  // NUL, as the shell passed them (blanks and letter case kept), and the command tail without
  // them into rest when there are any. A word that begins with "-" or "@", holds "*" or "?",
  // or is HELP is no such word. A host's shell makes "kivo *.log" into such words; under DOS
  // the command line is the one tail that CommandTail gives, and there are none.
  virtual void FileWords(std::string& words, std::string& rest) {
    (void)words;
    (void)rest;
  }
  // The directory search (int 21h functions 4Eh and 4Fh): the normal files whose names match
  // pattern ("C:\DOCS\*.TXT", "*" and "?" as DOS compares names), one a call, in the
  // directory's order; false when none (or no more) match or the search fails. A drive
  // without a disk matches nothing, without a prompt. FindNextFile goes on with the last
  // FindFirstFile.
  virtual bool FindFirstFile(std::string_view pattern, FoundFile& found) = 0;
  virtual bool FindNextFile(FoundFile& found) = 0;
  // Whether a copy may write to a completed name: a DOS device in an existing directory, or a
  // new or regular file that is neither the running executable nor a file open for reading,
  // under any of its names. Decided from the name and the kind of file alone, without
  // opening it, so it never blocks. Under DOS every name is a file or a device and a file has
  // one name, so the caller's comparison with the paths being read is the whole test there
  // and this answers true.
  virtual bool IsCopyTarget(std::string_view name) {
    (void)name;
    return true;
  }

  // Names may be devices: "LPT1:BIN" opens printer 1 raw, "NUL" discards.
  virtual int Open(std::string_view name, FileMode mode) = 0;
  // A file held in memory, read like a file opened as Binary (Length, ReadAt, Close); 0
  // where the system keeps no such files (DOS).
  virtual int OpenMemoryFile(std::string bytes) {
    (void)bytes;
    return 0;
  }
  virtual int32_t Length(int handle) = 0;
  // When an open file was last changed, as date << 16 | time packed as DOS keeps them (int
  // 21h function 5700h): date = (year - 1980) << 9 | month << 5 | day, time = hours << 11 |
  // minutes << 5 | seconds / 2. 0 (no date) for a device, or when the system cannot tell.
  virtual uint32_t FileTime(int handle) = 0;
  // Reads up to count bytes from position (from 1); returns how many arrived (short at the end).
  virtual int32_t ReadAt(int handle, int32_t position, char* buffer, int32_t count) = 0;
  // ReadAt from a position that may lie past 2 GiB (a host's big file); where no file is
  // that long (DOS), ReadAt itself.
  virtual int32_t ReadAtLong(int handle, int64_t position, char* buffer, int32_t count) {
    return ReadAt(handle, static_cast<int32_t>(position), buffer, count);
  }
  // Reads the next text line without its line end; false at the end of the file.
  virtual bool ReadLine(int handle, std::string& line) = 0;
  virtual void Write(int handle, std::string_view bytes) = 0;
  virtual void Close(int handle) = 0;
  virtual void CloseAll() = 0;
};

// The command interpreter, started interactively; returns when the user leaves it.
// A shell that cannot be started is a run-time failure.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual void Run() = 0;
  // The line shown before the interpreter starts: what the user types to come back. DOS's
  // command interpreter takes EXIT; a host's shell may want its own word.
  virtual std::string_view ReturnHint() const { return "Type EXIT to return to KIVO"; }
};

// Ending the run. Neither returns. Fail prints "<text> in module <module> at address
// <place>" after the screen is put back and ends with a status other than 0 and 1;
// EndProgram ends with Dos::ExitCode(). On the scripted machine both stop the program under
// test and report to the test.
class Runtime {
 public:
  virtual ~Runtime() = default;
  [[noreturn]] virtual void Fail(std::string_view text, std::string_view module,
                                 uint16_t place) = 0;
  [[noreturn]] virtual void EndProgram() = 0;
};

// Run-time failure texts.
namespace failure {
constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kPathNotFound = "Path not found";
constexpr std::string_view kPermissionDenied = "Permission denied";
constexpr std::string_view kDiskFull = "Disk full";
constexpr std::string_view kBadFileName = "Bad file name";
constexpr std::string_view kDeviceTimeout = "Device timeout";
constexpr std::string_view kDeviceIoError = "Device I/O error";
constexpr std::string_view kOutOfPaper = "Out of paper";
constexpr std::string_view kOutOfMemory = "Out of memory";
constexpr std::string_view kInputPastEnd = "Input past end of file";
constexpr std::string_view kTooManyFiles = "Too many files";
constexpr std::string_view kDiskNotReady = "Disk not ready";
}  // namespace failure

// Module names that the failure line shows.
constexpr std::string_view kMainModule = "KIVOINCL";
constexpr std::string_view kExtfspecModule = "EXTFSPEC";
constexpr std::string_view kRinstrModule = "RINSTR";

// Places that the failure line names for the file services of the PC's DOS, the same on the
// host and on DOS.
namespace file_place {
constexpr uint16_t kOpen = 0x0410;
constexpr uint16_t kRead = 0x0420;
constexpr uint16_t kWrite = 0x0430;
constexpr uint16_t kClose = 0x0440;
constexpr uint16_t kHandle = 0x0450;
}  // namespace file_place

// Everything the program runs on.
struct Machine {
  VideoMemory video;
  Display& display;
  Keyboard& keyboard;
  Mouse& mouse;
  Clock& clock;
  Dos& dos;
  Shell& shell;
  Runtime& runtime;
  // The run-time library's report of free string space, which sizes the read-ahead window.
  int32_t freeStringSpace = 60000;
};

}  // namespace kivo
