// The DOS machine: the adapter, the BIOS keyboard and clock, DOS itself, the command
// interpreter and the run's end wired into one Machine. There is one, made by the entry.
#pragma once

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_display.h"
#include "platform/dos/dos_keyboard.h"
#include "platform/dos/dos_mouse.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/dos_shell.h"
#include "platform/dos/dos_system.h"
#include "platform/machine.h"

namespace kivo {

class DosMachine {
 public:
  DosMachine();
  Machine& machine() { return machine_; }

 private:
  DosDisplay display_;
  DosRuntime runtime_;
  DosSystem dos_;
  DosKeyboard keyboard_;
  DosClock clock_;
  DosNoMouse mouse_;
  DosShell shell_;
  Machine machine_;
};

}  // namespace kivo
