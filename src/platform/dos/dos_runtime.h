// Ending the run under DOS: the screen shown and the display given back as the program found
// it, then the failure line (exit code 2) or the program's exit code, through int 21h
// function 4Ch. The runtime support's own failures (memory that ran out, a library check)
// end the same way, through the runtime that is running.
#pragma once

#include "platform/dos/dos_display.h"
#include "platform/machine.h"

namespace kivo {

class DosRuntime : public Runtime {
 public:
  explicit DosRuntime(DosDisplay& display);
  void SetDos(Dos* dos) { dos_ = dos; }

  [[noreturn]] void Fail(std::string_view text, std::string_view module, uint16_t place) override;
  [[noreturn]] void EndProgram() override;

 private:
  DosDisplay& display_;
  Dos* dos_ = nullptr;
};

}  // namespace kivo
