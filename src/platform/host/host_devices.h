// LPT1-LPT4 and PRN as printers, COM1-COM4 and AUX as serial ports that take print jobs
// alike, NUL as a sink. A port's destination comes from the environment only and a print
// command runs without a shell: no document text names a command. No job waits for ever: a
// port that takes no bytes, or a command that does not end after the last byte, fails the job
// after the job's timeout.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// How long a printer may take no bytes, and a command may run on after the last byte.
constexpr int kPrinterTimeoutMilliseconds = 30000;

struct PrinterTarget {
  bool connected = false;         // false: the printer is not there (Device timeout)
  std::vector<std::string> argv;  // a print command, when not empty
  std::string path;               // else a host file or device, written by appending
  std::string setting;            // the environment variable it came from, "" for the default
};

// The destination of a printer from a setting's value: "|program arg ..." is a command (words
// split at blanks, run without a shell), anything else a host path (a relative one from
// baseDirectory), an empty value no printer.
PrinterTarget ParsePrinterSetting(std::string_view value, const std::string& baseDirectory = "/");
// KIVO_LPT1 .. KIVO_LPT4 and KIVO_COM1 .. KIVO_COM4 from the environment; PRN is LPT1 and AUX
// is COM1. Without a setting LPT1 goes to the system spooler in raw mode, "|lp -o raw", and
// every other port is not connected.
PrinterTarget PrinterTargetFor(std::string_view device, const std::string& baseDirectory = "/");

// One print job: the open file, or the pipe into a running print command (in a process group
// of its own, so that ending it ends what it started).
struct PrinterJob {
  int fd = -1;
  pid_t pid = -1;
  int timeoutMilliseconds = kPrinterTimeoutMilliseconds;
  bool inputClosed = false;  // the command stopped reading; its exit status judges the job
  std::string problem;       // why the job failed: "which is not installed", ...
};

// false when the printer cannot take the job (not connected, command not found, path not
// writable). The command's output goes to /dev/null so that it cannot disturb the screen, and
// it starts with the default action for SIGPIPE whatever this process ignores.
bool StartPrinterJob(const PrinterTarget& target, PrinterJob& job,
                     int timeoutMilliseconds = kPrinterTimeoutMilliseconds);
// Offers the bytes; false when the printer took none of them for the timeout (the command is
// then ended) or refused them. A command that stops reading is not a failure here: once every
// byte was offered, its exit status says whether it took the job.
bool WritePrinterJob(PrinterJob& job, std::string_view bytes);
// Ends the job; false when the command failed, was still running the timeout after the last
// byte (it is then ended), or the last bytes could not be delivered.
bool FinishPrinterJob(PrinterJob& job);

// The plain line after a printer's failure: where the device goes, why that failed, and the
// setting that sends it elsewhere.
std::string PrinterFailureNote(std::string_view device, const PrinterTarget& target,
                               const std::string& problem);

}  // namespace kivo
