// The host machine: the terminal, host DOS and the other host services wired into one
// Machine. The terminal is started before anything that asks about it (mouse, keys).
#include "platform/host/host_machine.h"

#include "platform/host/host_clock.h"
#include "platform/host/host_display.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_keyboard.h"
#include "platform/host/host_mouse.h"
#include "platform/host/host_runtime.h"
#include "platform/host/host_shell.h"
#include "platform/host/host_terminal.h"

namespace kivo {

namespace {

// Free string space as the run-time library reported it; sizes the 25,000-byte window.
constexpr int32_t kFreeStringSpace = 60000;

// The terminal's character set is read from the environment (host_terminal.cpp): no locale
// is loaded, as nothing else of the program depends on one.
bool StartTerminal(HostTerminal& terminal) {
  return terminal.Start();
}

}  // namespace

struct HostMachine::Parts {
  Parts(int argc, char** argv)
      : standardInput(TakeStandardInput()),
        started(StartTerminal(terminal)),
        runtime(terminal),
        dos(runtime, argc, argv),
        display(terminal),
        mouse(terminal),
        keyboard(terminal, mouse),
        shell(terminal, runtime),
        machine{.video = VideoMemory{},
                .display = display,
                .keyboard = keyboard,
                .mouse = mouse,
                .clock = clock,
                .dos = dos,
                .shell = shell,
                .runtime = runtime,
                .freeStringSpace = kFreeStringSpace} {
    dos.SetStandardInput(standardInput);
    runtime.SetDos(&dos);
    runtime.SetFailureNotes(&dos);
    dos.ShowScreenOn(&terminal);
    terminal.Attach(&machine.video, &mouse);
    keyboard.SetVideo(&machine.video);
  }

  int standardInput;  // taken before the terminal starts: it may move the keyboard
  HostTerminal terminal;
  bool started;
  HostRuntime runtime;
  HostDos dos;
  HostDisplay display;
  HostMouse mouse;
  HostKeyboard keyboard;
  HostClock clock;
  HostShell shell;
  Machine machine;
};

HostMachine::HostMachine(int argc, char** argv) : parts_(std::make_unique<Parts>(argc, argv)) {}

HostMachine::~HostMachine() {
  parts_->terminal.Stop();
}

Machine& HostMachine::machine() {
  return parts_->machine;
}

void HostMachine::SetIdleWork(bool (*work)(void*), void* context) {
  parts_->keyboard.SetIdleWork(work, context);
}

}  // namespace kivo
