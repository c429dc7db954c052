// Any text as the option string: up to the first NUL it is the defaults slot's field, the
// rest is the command tail. The usage request and an unexpected parameter end the program,
// which is a normal outcome here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/scripted/scripted_machine.h"
#include "program/program.h"
#include "startup/options.h"
#include "startup/startup.h"

namespace {

struct Run {
  kivo::ScriptedMachine sm;
  kivo::Program p{sm.machine};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string defaults;
  std::string tail = input;
  if (size_t nul = input.find('\0'); nul != std::string::npos) {
    defaults = input.substr(0, nul);
    tail = input.substr(nul + 1);
  }
  auto run = std::make_unique<Run>();
  run->sm.dos.SetCommandTail(tail);
  run->sm.keyboard.tick = 1.0;
  run->sm.keyboard.idleLimit = 100000;
  InitializeProgram(run->p);
  run->p.programName = "KIVO";
  run->p.slots.defaults = ">>>>" + defaults + "<<<<";
  try {
    LoadConfiguration(run->p);
  } catch (const ScriptedEnd&) {
  } catch (const ScriptedFailure&) {
  } catch (const ScriptExhausted&) {
  }
  return 0;
}
