// Ending the run on the host: the failure line on standard error after the terminal is put
// back (status 2), followed by a plain line on the host mapping that failed when there is one,
// or the normal end with the program's exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure_line.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_terminal.h"
#include "platform/machine.h"

namespace kivo {

class HostRuntime : public Runtime {
 public:
  explicit HostRuntime(HostTerminal& terminal) : terminal_(terminal) {}
  void SetDos(Dos* dos) { dos_ = dos; }
  // The host DOS whose failure note, when it has one, follows the failure line.
  void SetFailureNotes(const HostDos* notes) { notes_ = notes; }

  [[noreturn]] void Fail(std::string_view text, std::string_view module, uint16_t place) override;
  [[noreturn]] void EndProgram() override;

 private:
  HostTerminal& terminal_;
  Dos* dos_ = nullptr;
  const HostDos* notes_ = nullptr;
};

}  // namespace kivo
