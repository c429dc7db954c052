// Any file as C:\KIVO.INI through the settings reader. An invalid record waits five seconds
// on the scripted clock (no real time passes), as does an escape above 255.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/scripted/scripted_machine.h"
#include "program/program.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace {

struct Run {
  kivo::ScriptedMachine sm;
  kivo::Program p{sm.machine};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  auto run = std::make_unique<Run>();
  run->sm.dos.AddFile("C:\\KIVO.INI", std::string(reinterpret_cast<const char*>(data), size));
  // Each pause of an invalid record then takes a handful of polls.
  run->sm.keyboard.tick = 1.0;
  run->sm.keyboard.idleLimit = 100000;
  InitializeProgram(run->p);
  try {
    LoadSettings(run->p);
  } catch (const ScriptedFailure&) {
  } catch (const ScriptExhausted&) {
  }
  return 0;
}
