// Entry point of the viewer on the host.
#include <memory>

#include "document/converted_copy.h"
#include "platform/host/host_machine.h"
#include "program/program.h"
#include "startup/file_parts.h"
#include "startup/slots.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  kivo::HostMachine host(argc, argv);
  auto program = std::make_unique<kivo::Program>(host.machine());
  program->slots = kivo::BuiltInSlots();
  // The host keeps converted copies in memory: a named file's tabs are expanded and UTF-8
  // text converted; a file of more than 16,000 lines is shown in parts.
  program->convertedCopy = kivo::ExpandTabsInCopy;
  program->openListedFile = kivo::OpenListedFile;
  kivo::RunProgram(*program);
  host.machine().runtime.EndProgram();
}
