// LPT1-LPT4 and PRN as printers, NUL as a sink. A printer's destination comes from the
// environment only and a print command runs without a shell: no document text names a command.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

struct PrinterTarget {
  bool connected = false;         // false: the printer is not there (Device timeout)
  std::vector<std::string> argv;  // a print command, when not empty
  std::string path;               // else a host file or device, written by appending
};

// The destination of a printer from a setting's value: "|program arg ..." is a command (words
// split at blanks, run without a shell), anything else a host path (a relative one from
// baseDirectory), an empty value no printer.
PrinterTarget ParsePrinterSetting(std::string_view value, const std::string& baseDirectory = "/");
// KIVO_LPT1 .. KIVO_LPT4 from the environment; PRN is LPT1. Without a setting LPT1 goes to the
// system spooler in raw mode, "|lp -o raw", and LPT2 to LPT4 are not connected.
PrinterTarget PrinterTargetFor(std::string_view device, const std::string& baseDirectory = "/");

// One print job: the open file, or the pipe into a running print command.
struct PrinterJob {
  int fd = -1;
  pid_t pid = -1;
};

// false when the printer cannot take the job (not connected, command not found, path not
// writable). The command's output goes to /dev/null so that it cannot disturb the screen, and
// it starts with the default action for SIGPIPE whatever this process ignores.
bool StartPrinterJob(const PrinterTarget& target, PrinterJob& job);
bool WritePrinterJob(PrinterJob& job, std::string_view bytes);
// Ends the job; false when the command failed or the last bytes could not be delivered.
bool FinishPrinterJob(PrinterJob& job);

}  // namespace kivo
