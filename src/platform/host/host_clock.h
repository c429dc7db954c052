// Seconds on the host's monotonic clock: a timed wait never jumps with the wall clock.
#pragma once

#include "platform/machine.h"

namespace kivo {

double MonotonicSeconds();

class HostClock : public Clock {
 public:
  double Seconds() override { return MonotonicSeconds(); }
};

}  // namespace kivo
