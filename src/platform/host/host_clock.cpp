// The monotonic clock (CLOCK_MONOTONIC), in seconds for the keyboard's sequence waits and in
// milliseconds for the program's timed waits.
#include "platform/host/host_clock.h"

#include <time.h>

namespace kivo {

double MonotonicSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

uint32_t HostClock::Milliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Only differences count, so the seconds may wrap.
  return static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

}  // namespace kivo
