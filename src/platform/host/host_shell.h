// The command interpreter on the host: $SHELL (else /bin/sh) started interactively on the
// terminal, which the program hands over and takes back with a full repaint.
#pragma once

#include "platform/host/host_terminal.h"
#include "platform/machine.h"

namespace kivo {

class HostShell : public Shell {
 public:
  HostShell(HostTerminal& terminal, Runtime& runtime) : terminal_(terminal), runtime_(runtime) {}
  void Run() override;
  // Shells on the host are case-sensitive: they take "exit", not "EXIT".
  std::string_view ReturnHint() const override { return "Type exit to return to KIVO"; }

 private:
  HostTerminal& terminal_;
  Runtime& runtime_;
};

}  // namespace kivo
