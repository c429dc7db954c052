// The host's monotonic clock: a timed wait never jumps with the wall clock.
#pragma once

#include "platform/machine.h"

namespace kivo {

double MonotonicSeconds();

class HostClock : public Clock {
 public:
  uint32_t Milliseconds() override;
};

}  // namespace kivo
