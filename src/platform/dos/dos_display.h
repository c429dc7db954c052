// The display adapter under DOS: video memory at B800h (colour) or B000h (monochrome, as the
// BIOS data area's controller port tells), the BIOS for the cursor, the adapter tests, the
// screen heights, the character set and the speaker. The console writes its cells into the
// machine's VideoMemory; Show copies what changed into the adapter's memory, before every
// keyboard poll and before the program ends, so the screen is current whenever the program
// waits or stops.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kivo {

class DosDisplay : public Display {
 public:
  // Puts the adapter into an 80-column text mode of 25 rows if it is in any other mode.
  void Start();
  // Copies the cells into video memory (when any changed) and places the cursor.
  void Show(const VideoMemory& video);
  // After another program used the screen: the text mode of rows rows again if the program
  // left another one, and every cell copied again by the next Show.
  void Reclaim(int rows);
  bool Monochrome() const { return segment_ == 0xB000; }

  bool EgaPresent() override;
  bool VgaPresent() override;
  bool SetScreenRows(int rows) override;
  void Beep() override;
  void LoadGlyph(uint8_t code, const uint8_t bitmap[16]) override;
  void RestoreCharacterSet() override;
  void ConsoleOutput(std::string_view, bool) override {}  // the screen shows video memory
  void EnterViewer() override {}

 private:
  uint16_t segment_ = 0xB800;
  uint32_t shownWrites_ = 0;
  int shownRows_ = 0;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

}  // namespace kivo
