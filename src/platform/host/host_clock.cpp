// The monotonic clock (CLOCK_MONOTONIC), in seconds.
#include "platform/host/host_clock.h"

#include <time.h>

namespace kivo {

double MonotonicSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace kivo
