// The command interpreter under DOS: COMSPEC (else \COMMAND.COM) run through EXEC with an
// empty command line; the program waits until the user leaves it with EXIT.
#pragma once

#include "platform/dos/dos_display.h"
#include "platform/machine.h"

namespace kivo {

class DosShell : public Shell {
 public:
  DosShell(DosDisplay& display, Runtime& runtime) : display_(display), runtime_(runtime) {}
  void Run() override;

 private:
  DosDisplay& display_;
  Runtime& runtime_;
};

}  // namespace kivo
