// Run-time failure and program end on the host. The terminal is always restored before
// anything is printed, and nothing of the program runs after either.
#include "platform/host/host_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kivo {

std::string FailureLine(std::string_view text, std::string_view module, uint16_t place) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", 0x1000u, static_cast<unsigned>(place));
  std::string line(text);
  line += " in module ";
  line += module;
  line += " at address ";
  line += address;
  return line;
}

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
  std::fflush(stdout);
  std::exit(dos_ != nullptr ? dos_->ExitCode() : 0);
}

}  // namespace kivo
