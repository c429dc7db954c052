// Screen heights: Alt-E between 25 rows, the display's own height where it lies between the
// PC heights, and the tallest height the adapter offers; and the screen fitted to a display
// that has fewer rows than the screen (a terminal shorter than the PC's 25 rows, or one made
// shorter than the taller height in use).
#pragma once

#include "program/program.h"

namespace kivo {

// The least height the viewer works in: a page step of one line (pageLines 1), so that every
// paging command keeps its meaning.
constexpr int kLeastScreenRows = 6;

void SwitchScreenHeight(Program& p);

enum class Refit {
  kFits,     // nothing changed
  kChanged,  // pageLines and the screen's height changed; the caller redraws
  kLeft,     // the display was too small and the user pressed Esc
};

// Fits the screen to the display's height. A display shorter than 25 rows gives a screen of
// its height (pageLines = rows - 5), and a short screen grows with the display up to 25; a
// display too short for the 43 or 50 rows in use gives the tallest height that fits, as
// Alt-E would choose it. Below kLeastScreenRows one line says the display is too small and
// the viewer waits for it to grow (then fits it) or for Esc; the key read as it grew is
// left in p.keyText.
Refit RefitScreen(Program& p);

}  // namespace kivo
