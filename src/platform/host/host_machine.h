// The host machine: a Linux terminal through terminfo and POSIX files, standing in for the
// PC. Constructing it takes over the terminal (when there is one); every way out of the
// program puts the terminal back.
#pragma once

#include <memory>

#include "platform/machine.h"

namespace kivo {

class HostMachine {
 public:
  HostMachine(int argc, char** argv);
  ~HostMachine();
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  Machine& machine();
  // Work run in slices while the keyboard waits for a key (HostKeyboard::SetIdleWork).
  void SetIdleWork(bool (*work)(void*), void* context);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kivo
