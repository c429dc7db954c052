// The DOS machine. The console draws into machine_.video, which the display shows; the run
// ends through the runtime, which shows it a last time.
#include "platform/dos/dos_machine.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/near_heap.h"

namespace kivo {

namespace {

// What the window reader may use: the near heap's largest free block, as the PC's run-time
// library reported its free string space.
int32_t FreeStringSpace() {
  return static_cast<int32_t>(LargestFreeBlock());
}

}  // namespace

DosMachine::DosMachine()
    : runtime_(display_),
      dos_(runtime_, display_),
      keyboard_(display_),
      mouse_(display_),
      shell_(display_, runtime_),
      machine_{.video = VideoMemory{},
               .display = display_,
               .keyboard = keyboard_,
               .mouse = mouse_,
               .clock = clock_,
               .dos = dos_,
               .shell = shell_,
               .runtime = runtime_,
               .freeStringSpace = FreeStringSpace()} {
  display_.Attach(&machine_.video);
  runtime_.SetDos(&dos_);
  dos_guard_install();
  display_.Start();
}

}  // namespace kivo
