// The timer interrupt counts ticks since midnight in the BIOS data area (0040:006C, 32 bits),
// 1,573,040 (1800B0h) a day, about 18.2 a second, and starts again from 0 at midnight. The
// count is read straight from there: int 1Ah function 0 would clear the midnight flag, which
// DOS needs to move its date on. A reading below the last one means midnight has passed.
#include "platform/dos/dos_clock.h"

#include "platform/dos/far_memory.h"

namespace kivo {

namespace {

uint32_t BiosTicks() {
  far::LoadGs(0x40);
  asm volatile("cli" ::: "memory");  // the timer interrupt must not change it mid-read
  const uint32_t ticks = far::PeekGs<uint32_t>(0x6C);
  asm volatile("sti" ::: "memory");
  return ticks;
}

}  // namespace

uint32_t DosClock::Milliseconds() {
  const uint32_t ticks = BiosTicks();
  if (started_ && ticks < lastTicks_) ++days_;
  started_ = true;
  lastTicks_ = ticks;
  // 86,400,000 ms a day over 1,573,040 ticks: 54.925 ms a tick, as 54925 / 1000. A day's
  // milliseconds fit 32 bits; days beyond that wrap, as the count's contract allows.
  const uint32_t whole = ticks / 1000u * 54925u;
  const uint32_t part = ticks % 1000u * 54925u / 1000u;
  return days_ * 86400000u + whole + part;
}

}  // namespace kivo
