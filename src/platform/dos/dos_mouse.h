// The mouse under DOS: the DOS build answers that no mouse driver is installed, so the
// program runs keyboard-only (the top bar without buttons) and no other mouse service is
// called.
#pragma once

#include "platform/machine.h"

namespace kivo {

class DosNoMouse : public Mouse {
 public:
  int16_t Reset() override { return 0; }
  void Show() override {}
  void Hide() override {}
  void GetPosition(int16_t& row, int16_t& column) override { row = column = 1; }
  void GetPresses(int16_t& left, int16_t& right) override { left = right = 0; }
  void SetLimits(int16_t, int16_t, int16_t, int16_t) override {}
  void SetPosition(int16_t, int16_t) override {}
};

}  // namespace kivo
