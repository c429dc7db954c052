// The mouse driver's model: pixel pointer, limits, press counters, show counter.
#include "platform/mouse_model.h"

#include <algorithm>

namespace kivo {

int16_t MouseModel::Reset() {
  // Zero buttons stands for no driver, so nothing is reset.
  if (buttons_ == 0) return 0;
  x_ = 320;
  y_ = 100;
  xMin_ = 0;
  yMin_ = 0;
  xMax_ = 639;
  yMax_ = 199;
  showCounter_ = -1;
  presses_[0] = presses_[1] = 0;
  wheel_ = 0;
  return buttons_;
}

void MouseModel::Show() {
  // The counter stops at 0: one Hide undoes any number of Shows, while two Hides need two Shows.
  if (showCounter_ < 0) ++showCounter_;
}

void MouseModel::Hide() {
  --showCounter_;
}

void MouseModel::GetPosition(int16_t& row, int16_t& column) {
  // Pixels count from 0 and cells from 1: x = 320 is column 320 / 8 + 1 = 41.
  row = static_cast<int16_t>(y_ / 8 + 1);
  column = static_cast<int16_t>(x_ / 8 + 1);
}

void MouseModel::GetPresses(int16_t& left, int16_t& right) {
  left = presses_[0];
  right = presses_[1];
  presses_[0] = presses_[1] = 0;
}

void MouseModel::SetLimits(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
  // Limits given in reverse are put in order, because std::clamp needs the low one first.
  xMin_ = std::min(xMin, xMax);
  xMax_ = std::max(xMin, xMax);
  yMin_ = std::min(yMin, yMax);
  yMax_ = std::max(yMin, yMax);
  Clamp();
}

void MouseModel::SetPosition(int16_t row, int16_t column) {
  // Aims inside the cell, so that GetPosition gives the same cell back: column 5 is x = 35, and 35
  // / 8 + 1 = 5.
  x_ = (column - 1) * 8 + 3;
  y_ = (row - 1) * 8 + 3;
  Clamp();
}

int16_t MouseModel::GetWheel() {
  int16_t notches = wheel_;
  wheel_ = 0;
  return notches;
}

void MouseModel::MoveToCell(int row, int column) {
  used_ = true;
  x_ = (column - 1) * 8 + 3;
  y_ = (row - 1) * 8 + 3;
  Clamp();
}

void MouseModel::Press(int button) {
  used_ = true;
  if (button < 0 || button > 1) return;
  // The count stays at its maximum instead of wrapping to a negative number.
  if (presses_[button] < INT16_MAX) ++presses_[button];
}

void MouseModel::Turn(int notches) {
  used_ = true;
  // The sum is made in int and clamped before it is narrowed to 16 bits.
  wheel_ = static_cast<int16_t>(std::clamp(wheel_ + notches, INT16_MIN + 1, int{INT16_MAX}));
}

void MouseModel::Clamp() {
  x_ = std::clamp(x_, xMin_, xMax_);
  y_ = std::clamp(y_, yMin_, yMax_);
}

}  // namespace kivo
