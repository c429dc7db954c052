// Copy and print: CopyDialog asks on the status row what to write and where; CopyLines
// copies whole lines, line feed of the last one included, from file 1 to the target.
// The target is a file or a DOS device, never the program's own executable and never a
// wildcard name; the file asked about is the file written.
#include "commands/copy.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/key_codes.h"
#include "program/line_geometry.h"
#include "text/extfspec.h"
#include "text/input_field.h"
#include "text/upper_case.h"

namespace kivo {

namespace {

constexpr int32_t kPieceBytes = 6000;

constexpr std::string_view kQuestionUnmarked = " <F>ile or <S>creen (F, S, or Esc)? ";
constexpr std::string_view kQuestionMarked =
    " <F>ile, <M>arked text, or <S>creen (F, M, S, or Esc)? ";
constexpr std::string_view kAskFileName = "Enter file name to write to? ";
constexpr std::string_view kAskExisting = "File already exists (A=append, O=overwrite, Esc=stop)? ";
constexpr std::string_view kInvalidName = "Invalid file name; try Alt-C again with new name";

// 32-bit position arithmetic as the program defines it: the result wraps, it never overflows.
int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int16_t StatusRow(const Program& p) {
  return static_cast<int16_t>(p.view.pageLines + 5);
}

void SetBarColors(Program& p) {
  SetColors(p.machine, p.colors.barColors.fg, p.colors.barColors.bg);
}

void SetTextColors(Program& p) {
  SetColors(p.machine, p.colors.textColors.fg, p.colors.textColors.bg);
}

// Polls the keyboard until one of the accepted single keys arrives and returns it upper-cased.
// Extended keys (NUL + scan code) are never accepted. Rejected keys beep when beepOnOther.
char ReadChoice(Program& p, std::string_view accepted, bool beepOnOther) {
  for (;;) {
    std::string key = p.machine.keyboard.ReadKey();
    if (key.empty()) continue;
    if (key.size() == 1) {
      char c = static_cast<char>(UpperCaseChar(static_cast<unsigned char>(key[0])));
      if (accepted.find(c) != std::string_view::npos) return c;
    }
    if (beepOnOther) Beep(p.machine);
  }
}

// A completed name that DOS would take as the file at path. A final "." (a name without
// extension, as EXTFSPEC leaves it) names the same file as the name without it.
bool SameDosName(const char* completed, const char* path) {
  if (*path == '\0') return false;
  for (;; ++completed, ++path) {
    const char a = completed[0] == '.' && completed[1] == '\0' ? '\0' : completed[0];
    const char b = path[0] == '.' && path[1] == '\0' ? '\0' : path[0];
    if (UpperAsciiChar(a) != UpperAsciiChar(b)) return false;
    if (a == '\0') return true;
  }
}

// A completed name of a file being read: the program's own executable, or the named file
// viewed as file 1. Writing to either would destroy what is being shown.
bool IsFileBeingRead(Program& p, const std::string& completed) {
  return SameDosName(completed.c_str(), p.machine.dos.GetProgramPath().c_str()) ||
         SameDosName(completed.c_str(), p.documentPath.c_str());
}

// The refusal of a target name: beep, the message for up to 5 seconds.
void RefuseName(Program& p) {
  MoveCursor(p.machine, StatusRow(p), 1);
  Beep(p.machine);
  PrintFormatted(p.machine, p.messageTemplate, {kInvalidName}, false);
  WaitKey(p.machine, p.view.mousePresent, 50);
  SetTextColors(p);
}

}  // namespace

void CopyDialog(Program& p, CopyMode modeWord) {
  Machine& m = p.machine;
  const int16_t row = StatusRow(p);
  const bool marked = p.view.markFirst > 0;

  MoveCursor(m, row, 1);
  SetBarColors(p);
  const bool copy = modeWord == CopyMode::kCopy;
  std::string question = copy ? "COPY" : "PRINT";
  question += marked ? kQuestionMarked : kQuestionUnmarked;
  PrintFormatted(m, p.messageTemplate, {question}, false);

  std::string accepted = "FS\x1b";
  if (marked) accepted += 'M';
  char choice = ReadChoice(p, accepted, true);
  if (choice == kKeyEsc) {
    SetTextColors(p);
    return;
  }

  std::string name;
  OpenMode openMode = OpenMode::kOverwrite;
  if (copy) {
    MoveCursor(m, row, 1);
    SetBarColors(p);
    ClearToLineEnd(m);
    PrintText(m, kAskFileName, false);
    name = EditField(m, p.view.mousePresent, 30, row, "", 40, p.colors.barColors.fg,
                     p.colors.barColors.bg);
  } else {
    name = p.printer.port;
    openMode = OpenMode::kAppend;
  }

  // A typed name is completed first, so that the question below and the write both name the
  // file that will be opened. A file being read would be destroyed by the write; a directory
  // completes to "*.*", no file to write; and only a file or a DOS device takes a copy. A
  // port that names an existing file (appended to) is checked the same way; any other port
  // is opened as it is, and a bad name fails there.
  if (copy || DeviceName(name).empty()) {
    std::string completed;
    int16_t status = 0;
    EXTFSPEC(m.dos, name, "", completed, status);
    if ((copy || (status == 0 && m.dos.FileExists(completed))) &&
        (status != 0 || HasWildcard(completed) || IsFileBeingRead(p, completed) ||
         !m.dos.IsCopyTarget(completed))) {
      RefuseName(p);
      return;
    }
    if (copy) name = completed;
  }

  if (copy && m.dos.FileExists(name)) {
    MoveCursor(m, row, 1);
    PrintText(m, std::string(80, ' '), false);
    MoveCursor(m, row, 1);
    PrintText(m, kAskExisting, false);
    char answer = ReadChoice(p, "AO\x1b", false);
    if (answer == kKeyEsc) {
      SetTextColors(p);
      return;
    }
    openMode = answer == 'A' ? OpenMode::kAppend : OpenMode::kOverwrite;
  }

  if (choice == 'F') {
    CopyLines(p, 1, p.view.lineCount, name, openMode);
  } else if (choice == 'M') {
    CopyLines(p, p.view.markFirst, p.view.markLast, name, openMode);
  } else {
    // The lines on the screen: pageLines + 3 from the top line.
    CopyLines(p, p.view.topLine, static_cast<int16_t>(p.view.topLine + p.view.pageLines + 2), name,
              openMode);
  }
  SetTextColors(p);
}

void CopyLines(Program& p, int16_t first, int16_t last, std::string_view target,
               OpenMode openMode) {
  Machine& m = p.machine;
  Dos& dos = m.dos;
  const int16_t lastLine = std::clamp<int16_t>(last, 0, p.view.lineCount);
  // A range that starts past its end copies nothing (and never reads past the table).
  const int16_t firstLine = std::clamp<int16_t>(first, 1, static_cast<int16_t>(lastLine + 1));

  // From the first byte of line first through the line feed after the carriage return that
  // ends line lastLine, so that copies appended one after another keep their line ends. A
  // file shown through a converted copy is copied from its own bytes; the printer takes what
  // the screen shows.
  const bool toPort = target == p.printer.port;
  int source = p.documentFile;
  int32_t startPosition = Wrap32(LineStart(p, firstLine));
  int32_t after = Wrap32(LineEnd(p, lastLine) + 1);
  if (p.copySource != nullptr && !toPort)
    source = p.copySource(p, firstLine, lastLine, startPosition, after);

  int file2 = 0;
  if (!target.empty() && target.back() == ':') {
    file2 = dos.Open(std::string(target) + "BIN", FileMode::Output);  // raw device
  } else if (openMode == OpenMode::kOverwrite) {
    file2 = dos.Open(target, FileMode::Output);
  } else {
    file2 = dos.Open(target, FileMode::Append);
  }

  int32_t count = std::max<int32_t>(Wrap32(int64_t{after} - startPosition), 0);
  // A file shorter than its table says: copy the bytes that are there; a named file's text
  // ends before its Ctrl-Z (a converted copy's source range is exact).
  int64_t end = after;
  if (source == p.documentFile)
    end = p.textEnd != 0 ? p.textEnd : int64_t{dos.Length(p.documentFile)} + 1;
  const int64_t available = end - startPosition;
  count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::max<int64_t>(available, 0)));

  MoveCursor(m, StatusRow(p), 1);
  std::string message = "Copying " + DecimalText(count) + " bytes to " + std::string(target);
  PrintFormatted(m, p.messageTemplate, {message}, false);

  if (toPort) {
    const std::string& init = p.view.longestLine > 80 ? p.printer.INITW : p.printer.INITT;
    if (!init.empty()) dos.Write(file2, init);
  }

  std::string piece(static_cast<size_t>(kPieceBytes), '\0');
  int32_t position = startPosition;
  while (count > 0) {
    int32_t n = std::min(count, kPieceBytes);
    int32_t got = dos.ReadAt(source, position, piece.data(), n);
    if (got <= 0) break;
    dos.Write(file2, std::string_view(piece.data(), static_cast<size_t>(got)));
    position = Wrap32(int64_t{position} + got);
    count -= got;
    if (got < n) break;
  }

  if (toPort) {
    const bool wholeDocument = first == 1 && last == p.view.lineCount;
    const std::string& afterText = wholeDocument ? p.printer.AFTERF : p.printer.AFTERP;
    if (!afterText.empty()) dos.Write(file2, afterText);
  }
  dos.Close(file2);
}

void PageEject(Program& p) {
  Dos& dos = p.machine.dos;
  const std::string& port = p.printer.port;
  // A device is opened for output; a port that names a file is appended to, so that an
  // eject never wipes what was printed into that file before.
  bool device = !port.empty() && port.back() == ':';
  int handle = dos.Open(port, device ? FileMode::Output : FileMode::Append);
  dos.Write(handle, "\x0c\r\n");
  dos.Close(handle);
}

}  // namespace kivo
