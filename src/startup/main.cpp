// Entry point of the viewer on the host.
#include <cstring>
#include <memory>

#include "document/converted_copy.h"
#include "document/named_file.h"
#include "platform/host/host_machine.h"
#include "program/program.h"
#include "startup/file_parts.h"
#include "startup/slots.h"
#include "startup/startup.h"

namespace {

// "--last": the first file starts at its last part. A host's option, taken out of the
// arguments before the command line is read.
bool TakeLastPartOption(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--last") == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return found;
}

// Whether the command line names standard input ("-").
bool NamesStandardInput(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool lastPart = TakeLastPartOption(argc, argv);
  kivo::HostMachine host(argc, argv);
  auto program = std::make_unique<kivo::Program>(host.machine());
  program->slots = kivo::BuiltInSlots();
  // The host keeps converted copies in memory: a named file's tabs are expanded and UTF-8
  // text converted; a file of more than 16,000 lines is shown in parts.
  program->convertedCopy = kivo::ExpandTabsInCopy;
  program->openListedFile = kivo::OpenListedFile;
  program->startAtLastPart = lastPart;
  // "-" with no text on standard input (the host finds "-" only when it is a pipe or a file)
  // names nothing to read; said as such, not as a name that matches nothing.
  kivo::FoundFile found;
  if (NamesStandardInput(argc, argv) && !host.machine().dos.FindFirstFile("-", found))
    kivo::EndWithMessage(*program, "Standard input is a terminal or a device, not a text.\n", "");
  // A big file's first screen waits for its first part only: the rest is scanned while the
  // program waits for a key.
  kivo::PartScanning parts(*program);
  host.SetIdleWork(kivo::ScanPartsWhileIdle, &parts);
  kivo::RunProgram(*program);
  host.machine().runtime.EndProgram();
}
