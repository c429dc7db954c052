// Opening a named file: the file itself as file 1, its time stamp as the date, and the scan
// of its lines.
#include "document/named_file.h"

#include "document/line_scan.h"
#include "platform/console.h"

namespace kivo {

void DateText(uint32_t stamp, std::string& text) {
  const uint16_t date = static_cast<uint16_t>(stamp >> 16), time = static_cast<uint16_t>(stamp);
  const uint8_t fields[5] = {static_cast<uint8_t>(date >> 5 & 15), static_cast<uint8_t>(date & 31),
                             static_cast<uint8_t>(((date >> 9) + 80) % 100),
                             static_cast<uint8_t>(time >> 11),
                             static_cast<uint8_t>(time >> 5 & 63)};
  char digits[] = "00/00/00 00:00";
  for (int k = 0; k < 5; ++k) {
    digits[3 * k] = static_cast<char>('0' + fields[k] / 10);
    digits[3 * k + 1] = static_cast<char>('0' + fields[k] % 10);
  }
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
  p.copySource = nullptr;
  p.documentFile = m.dos.Open(p.documentPath, FileMode::Binary);
  p.documentDate.clear();
  if (const uint32_t stamp = m.dos.FileTime(p.documentFile)) DateText(stamp, p.documentDate);
  const LineScan scan = ScanLineTable(p);
  LineScan::Result result = scan.result;
  // A tab shown as its glyph makes program text unreadable: where the platform can, the
  // file is shown through a copy with its tabs expanded.
  if (result == LineScan::kDone && scan.sawTab && p.convertedCopy != nullptr && !p.convertedCopy(p))
    result = LineScan::kLineTooLong;
  if (result == LineScan::kDone) return;
  EndWithMessage(p,
                 result == LineScan::kTooManyLines
                     ? "\1 has more than 16000 lines.\n"
                     : "\1 has a line longer than 32767 characters.\n",
                 p.documentPath);
}

}  // namespace kivo
