// Run-time failure and program end on the host. The terminal is always restored before
// anything is printed, and nothing of the program runs after either.
#include "platform/host/host_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/host_display.h"

namespace kivo {

void HostRuntime::Fail(std::string_view text, std::string_view module, uint16_t place) {
  terminal_.StopForMessage();
  std::fflush(stdout);
  std::string line = FailureLine(text, module, place) + "\n";
  if (notes_ != nullptr && !notes_->FailureNote().empty()) line += notes_->FailureNote() + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::exit(2);
}

void HostRuntime::EndProgram() {
  terminal_.Stop();
  if (std::fflush(stdout) != 0) StandardOutputFailed();  // the last of a text, say, on a full disk
  std::exit(dos_ != nullptr ? dos_->ExitCode() : 0);
}

}  // namespace kivo
