// Entry point of KIVO.EXE: the line table's DOS block, the machine, then the program, as
// the host's main runs it.
#include "platform/dos/dos_machine.h"
#include "platform/far_line_table.h"
#include "program/program.h"
#include "startup/slots.h"
#include "startup/startup.h"

namespace {

constexpr uint16_t kPlaceStart = 0x0100;

}  // namespace

// Called by crt0, which ends the program with the result.
extern "C" int dos_main() {
  static kivo::DosMachine host;
  kivo::Machine& m = host.machine();
  if (!kivo::AllocateFarLineTable())
    m.runtime.Fail(kivo::failure::kOutOfMemory, kivo::kMainModule, kPlaceStart);
  auto* program = new kivo::Program(m);
  program->slots = kivo::BuiltInSlots();
  kivo::RunProgram(*program);
  m.runtime.EndProgram();
  __builtin_unreachable();  // g++ does not carry [[noreturn]] through the virtual call
}
