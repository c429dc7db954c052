// The clock under DOS: the BIOS tick count, kept monotonic across midnight.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kivo {

class DosClock : public Clock {
 public:
  uint32_t Milliseconds() override;

 private:
  uint32_t lastTicks_ = 0;
  uint32_t days_ = 0;  // midnights passed since the first reading
  bool started_ = false;
};

}  // namespace kivo
