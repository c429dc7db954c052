// Any text as a file specification and default extension (split at the first NUL) through
// EXTFSPEC on a scripted DOS with a few drives and directories. The status is one of the
// four values, and a sound result is a complete path on an existing drive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/scripted/scripted_machine.h"
#include "text/extfspec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string specification = input;
  std::string extension = "TXT";
  if (size_t nul = input.find('\0'); nul != std::string::npos) {
    specification = input.substr(0, nul);
    extension = input.substr(nul + 1);
  }
  ScriptedMachine sm;
  sm.dos.AddDirectory("C:\\DOCS\\OLD");
  sm.dos.AddDrive('D');
  sm.dos.AddFile("C:\\DOCS\\REPORT.TXT", "report\r\n");
  sm.dos.SetCurrentDirectoryOf('C', "\\DOCS");
  std::string result;
  int16_t status = 99;
  try {
    EXTFSPEC(sm.dos, specification, extension, result, status);
  } catch (const ScriptedFailure&) {
    return 0;
  }
  if (status != 0 && status != 1 && status != 2 && status != -1) std::abort();
  if (status == 0 && (result.size() < 3 || result[1] != ':' || result[2] != '\\')) std::abort();
  if (sm.dos.GetCurrentDrive() != "C") std::abort();
  return 0;
}
