// The mouse under DOS: the driver behind interrupt 33h. Reset first looks at the vector (a
// segment of 0 means no driver) and only then calls the driver; every other service is called
// only after a Reset that found a mouse. Cells and pixels: a pixel (x, y) lies in column
// x / 8 + 1 and row y / 8 + 1; a cell is entered at its pixel (3, 3).
#pragma once

#include "platform/dos/dos_display.h"
#include "platform/machine.h"

namespace kivo {

class DosMouse : public Mouse {
 public:
  explicit DosMouse(DosDisplay& display) : display_(display) {}

  int16_t Reset() override;
  void Show() override;
  void Hide() override;
  void GetPosition(int16_t& row, int16_t& column) override;
  void GetPresses(int16_t& left, int16_t& right) override;
  void SetLimits(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) override;
  void SetPosition(int16_t row, int16_t column) override;

 private:
  DosDisplay& display_;
};

}  // namespace kivo
