// The failure line goes to DOS's standard error (the console), at the cursor the program's
// screen left, on a line of its own, as the PC's run-time library printed it.
#include "platform/dos/dos_runtime.h"

#include <string>

#include "platform/dos/dos_calls.h"
#include "platform/failure_line.h"

namespace kivo {

void DosRuntime::Fail(std::string_view text, std::string_view module, uint16_t place) {
  display_.Show(video_);
  std::string line = video_.cursorColumn > 1 ? "\r\n" : "";
  line += FailureLine(text, module, place);
  line += "\r\n";
  dos::Write(2, line.data(), static_cast<uint16_t>(line.size()));
  dos::Terminate(2);
}

void DosRuntime::EndProgram() {
  display_.Show(video_);
  dos::Terminate(static_cast<uint8_t>(dos_ != nullptr ? dos_->ExitCode() : 0));
}

}  // namespace kivo
