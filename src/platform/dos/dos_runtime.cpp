// The failure line goes to DOS's standard error (the console), at the cursor the program's
// screen left, on a line of its own, as the PC's run-time library printed it. Nothing here
// takes memory from the heap, so a run that ran out of it still ends with its line.
#include "platform/dos/dos_runtime.h"

#include "platform/dos/dos_calls.h"
#include "platform/failure_line.h"

namespace kivo {

namespace {

DosRuntime* running = nullptr;

// The runtime support's failures end here while a runtime runs.
void SupportFailure(const char* text, uint16_t place) {
  running->Fail(text, kMainModule, place);
}

}  // namespace

DosRuntime::DosRuntime(DosDisplay& display) : display_(display) {
  running = this;
  dos_failure_hook = SupportFailure;
}

void DosRuntime::Fail(std::string_view text, std::string_view module, uint16_t place) {
  const bool midLine = display_.Video().cursorColumn > 1;
  const bool cleared = display_.End();
  char line[kFailureLineSize + 2];
  size_t n = 0;
  if (midLine && !cleared) {
    line[n++] = '\r';
    line[n++] = '\n';
  }
  n += FormatFailureLine(line + n, text, module, place);
  line[n++] = '\r';
  line[n++] = '\n';
  dos::Write(2, line, static_cast<uint16_t>(n));
  dos_guard_restore();
  dos::Terminate(2);
}

void DosRuntime::EndProgram() {
  display_.End();
  dos_guard_restore();
  dos::Terminate(static_cast<uint8_t>(dos_ != nullptr ? dos_->ExitCode() : 0));
}

}  // namespace kivo
