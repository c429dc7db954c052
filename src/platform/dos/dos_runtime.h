// Ending the run under DOS: the screen shown as the program left it, then the failure line
// (exit code 2) or the program's exit code, through int 21h function 4Ch.
#pragma once

#include "platform/dos/dos_display.h"
#include "platform/machine.h"

namespace kivo {

class DosRuntime : public Runtime {
 public:
  DosRuntime(DosDisplay& display, const VideoMemory& video) : display_(display), video_(video) {}
  void SetDos(Dos* dos) { dos_ = dos; }

  [[noreturn]] void Fail(std::string_view text, std::string_view module, uint16_t place) override;
  [[noreturn]] void EndProgram() override;

 private:
  DosDisplay& display_;
  const VideoMemory& video_;
  Dos* dos_ = nullptr;
};

}  // namespace kivo
