// The keyboard under DOS: the BIOS keyboard buffer through int 16h, without waiting. Each
// poll first shows the screen, so what the program drew is visible while it waits.
#pragma once

#include "platform/dos/dos_display.h"
#include "platform/machine.h"

namespace kivo {

class DosKeyboard : public Keyboard {
 public:
  explicit DosKeyboard(DosDisplay& display) : display_(display) {}
  // "" when no key is waiting; one character; or NUL and the scan code for a key without a
  // character (the BIOS gives character 0 for those).
  std::string ReadKey() override;

 private:
  DosDisplay& display_;
};

}  // namespace kivo
