// Opening a named file: the file itself as file 1, its time stamp as the date, and the scan
// of its lines.
#include "document/named_file.h"

#include "document/line_scan.h"
#include "platform/console.h"

namespace kivo {

namespace {

// Two digits and the separator after them: the next field.
char* PutTwoDigits(char* at, unsigned value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 3;
}

}  // namespace

void DateText(uint16_t date, uint16_t time, std::string& text) {
  char digits[] = "00/00/00 00:00";
  char* at = PutTwoDigits(digits, date >> 5 & 15);
  at = PutTwoDigits(at, date & 31);
  at = PutTwoDigits(at, ((date >> 9) + 80) % 100);
  at = PutTwoDigits(at, time >> 11);
  PutTwoDigits(at, time >> 5 & 63);
  text.assign(digits, 14);
}

void EndWithMessage(Program& p, std::string_view text, std::string_view insert) {
  Machine& m = p.machine;
  MoveCursor(m, p.view.pageLines + 5, 1);
  PrintLines(m, text, insert);
  m.dos.CloseAll();
  m.dos.SetExitCode(1);
  m.runtime.EndProgram();
  __builtin_unreachable();  // g++ does not carry [[noreturn]] through the virtual call
}

void OpenNamedFile(Program& p) {
  Machine& m = p.machine;
  p.sourceFile = 0;
  p.copySource = nullptr;
  p.documentFile = m.dos.Open(p.documentPath, FileMode::Binary);
  uint16_t date = 0, time = 0;
  p.documentDate.clear();
  if (m.dos.FileTime(p.documentFile, date, time)) DateText(date, time, p.documentDate);
  const LineScan scan = ScanLineTable(p);
  LineScan::Result result = scan.result;
  // A tab shown as its glyph makes program text unreadable: where the platform can, the
  // file is shown through a copy with its tabs expanded.
  if (result == LineScan::kDone && scan.sawTab && p.convertedCopy != nullptr && !p.convertedCopy(p))
    result = LineScan::kLineTooLong;
  if (result == LineScan::kDone) return;
  EndWithMessage(p,
                 result == LineScan::kTooManyLines
                     ? "\1 has more than 16000 lines; a file may have at most 16000.\n"
                     : "\1 has a line longer than 32767 characters.\n",
                 p.documentPath);
}

}  // namespace kivo
