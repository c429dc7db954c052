// The mouse driver's model, shared by the host and the scripted mouse: a pointer in pixels
// (8 x 8 per text cell), limits that clamp it, press counts per button since the last query,
// and the show/hide counter.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kivo {

class MouseModel : public Mouse {
 public:
  explicit MouseModel(int16_t buttons) : buttons_(buttons) {}
  ~MouseModel() override = default;

  int16_t Reset() override;
  void Show() override;
  void Hide() override;
  void GetPosition(int16_t& row, int16_t& column) override;
  void GetPresses(int16_t& left, int16_t& right) override;
  void SetLimits(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) override;
  void SetPosition(int16_t row, int16_t column) override;
  int16_t GetWheel() override;

  // What the hardware reports: the pointer moved into a cell, a button went down (0 left,
  // 1 right), the wheel turned by notches (negative up). Each counts as the mouse being used.
  void MoveToCell(int row, int column);
  void Press(int button);
  // A terminal reports a press with the cell it happened in, often with no motion report
  // before it: the pointer moves there first, and the press counts there.
  void PressAt(int row, int column, int button) {
    MoveToCell(row, column);
    Press(button);
  }
  void Turn(int notches);
  // Any other report (a release): the mouse was used, nothing moved or counted.
  void MarkUsed() { used_ = true; }

  // The driver's show counter says the pointer is shown.
  virtual bool Visible() const { return showCounter_ >= 0; }
  // The hardware has reported something since the start.
  bool Used() const { return used_; }
  int PixelX() const { return x_; }
  int PixelY() const { return y_; }
  int16_t Buttons() const { return buttons_; }

 private:
  void Clamp();

  int16_t buttons_;
  int x_ = 320, y_ = 100;
  int xMin_ = 0, yMin_ = 0, xMax_ = 639, yMax_ = 199;
  int showCounter_ = -1;
  int16_t presses_[2] = {0, 0};
  int16_t wheel_ = 0;
  bool used_ = false;
};

}  // namespace kivo
