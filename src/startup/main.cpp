// Entry point of the viewer on the host.
#include <memory>

#include "platform/host/host_machine.h"
#include "program/program.h"
#include "startup/slots.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  kivo::HostMachine host(argc, argv);
  auto program = std::make_unique<kivo::Program>(host.machine());
  program->slots = kivo::BuiltInSlots();
  kivo::RunProgram(*program);
  host.machine().runtime.EndProgram();
}
