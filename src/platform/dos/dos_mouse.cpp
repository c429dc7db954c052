// The mouse under DOS through int 33h (its functions are named in dos_calls.h).
#include "platform/dos/dos_mouse.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/far_memory.h"

namespace kivo {

namespace mouse {

// Each argument enters in its register and comes back holding what the driver left there, so
// callers read results from the variables they passed.
void Call(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
  // Drivers keep the segment registers, but not every one keeps SI, DI and BP.
  asm volatile("pushw %%bp\n\tpushw %%es\n\tint $0x33\n\tpopw %%es\n\tpopw %%bp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "esi", "edi", "memory", "cc");
}

void Call(uint16_t function) {
  uint16_t bx = 0, cx = 0, dx = 0;
  Call(function, bx, cx, dx);
}

}  // namespace mouse

namespace {

void CallWith(uint16_t function, int16_t cx, int16_t dx) {
  uint16_t bx = 0, c = static_cast<uint16_t>(cx), d = static_cast<uint16_t>(dx);
  mouse::Call(function, bx, c, d);
}

}  // namespace

// Interrupt 33h's vector lies at 0:00CCh; a zero segment word at 00CEh means no handler, so the
// interrupt is not issued and the display's pointer flag stays unchanged.
int16_t DosMouse::Reset() {
  far::LoadFs(0);
  if (far::PeekFs<uint16_t>(0x33 * 4 + 2) == 0) return 0;
  uint16_t ax = mouse::kReset, bx = 0, cx = 0, dx = 0;
  mouse::Call(ax, bx, cx, dx);
  const int16_t buttons = ax == 0 ? 0 : static_cast<int16_t>(bx);
  display_.SetPointer(buttons != 0);
  return buttons;
}

void DosMouse::Show() {
  mouse::Call(mouse::kShowPointer);
}

void DosMouse::Hide() {
  mouse::Call(mouse::kHidePointer);
}

// Driver units become 1-based cells, 8 units each: 0 to 7 give 1, and 639 gives 80.
void DosMouse::GetPosition(int16_t& row, int16_t& column) {
  uint16_t ax = mouse::kGetPosition, bx = 0, cx = 0, dx = 0;
  mouse::Call(ax, bx, cx, dx);
  row = static_cast<int16_t>(dx / 8 + 1);
  column = static_cast<int16_t>(cx / 8 + 1);
}

// BX takes the button number in and brings the count out, so it is set afresh for each button.
void DosMouse::GetPresses(int16_t& left, int16_t& right) {
  int16_t* counts[2] = {&left, &right};
  for (uint16_t button = 0; button < 2; ++button) {
    uint16_t ax = mouse::kPressCount, bx = button, cx = 0, dx = 0;
    mouse::Call(ax, bx, cx, dx);
    *counts[button] = static_cast<int16_t>(bx);
  }
}

// Limits are in driver units, not cells, and pass through unscaled.
void DosMouse::SetLimits(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
  CallWith(mouse::kHorizontalLimits, xMin, xMax);
  CallWith(mouse::kVerticalLimits, yMin, yMax);
}

// The offset 3 lands inside the cell: column 80 gives 635, which GetPosition turns back into 80.
void DosMouse::SetPosition(int16_t row, int16_t column) {
  CallWith(mouse::kSetPosition, static_cast<int16_t>((column - 1) * 8 + 3), static_cast<int16_t>((row - 1) * 8 + 3));
}

}  // namespace kivo
