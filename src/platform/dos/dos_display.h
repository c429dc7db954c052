// The display adapter under DOS: video memory at B800h (colour) or B000h (monochrome, as the
// BIOS data area's controller port tells), the BIOS for the cursor, the adapter tests, the
// screen heights, the character set and the speaker. The console writes its cells into the
// machine's VideoMemory; Show puts the cells that differ from the adapter's memory there. The
// screen is shown before every keyboard poll, before every step that can take time and when
// the program ends, so it is current whenever the program waits or works; and the run ends
// with the height, the character set and the mouse as they were when it started.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kivo {

class DosDisplay : public Display {
 public:
  // The cells that Show puts on the screen; given once, before anything is shown.
  void Attach(const VideoMemory* video) { video_ = video; }
  const VideoMemory& Video() const { return *video_; }
  // Keeps the height in force, then puts the adapter into an 80-column text mode of 25 rows
  // if it is in any other mode.
  void Start();
  // Writes the cells that changed into video memory and places the cursor.
  void Show();
  // Shows the screen ahead of a step that can take time: a file or device opened, read or
  // written, a close that ends writing, or another program run. With longStepsOnly (a read),
  // only when the screen was last shown two timer ticks ago or more and no cell changed since
  // the last step, so that the reads of a long scan or search show the screen while a drawing
  // in progress is not shown half made.
  void ShowBeforeSlowStep(bool longStepsOnly = false);
  // The last step of every way out: the screen shown, the mouse driver reset (which takes
  // the pointer off the screen), the built-in character set back where glyphs were loaded,
  // and the height in force at the start (a mode set, which clears the screen). True when
  // the screen was cleared so.
  bool End();
  // After another program used the screen: the text mode of rows rows again if the program
  // left another one.
  void Reclaim(int rows);
  bool Monochrome() const { return segment_ == 0xB000; }
  // Whether a mouse driver draws a pointer on the screen: it is then hidden while the cells
  // are written (the driver keeps the cell under it and would put back a stale one).
  void SetPointer(bool present) { pointer_ = present; }
  void PointerOff();  // hide and show keep the driver's counter: each is undone by the other
  void PointerOn();

  bool EgaPresent() override;
  bool VgaPresent() override;
  bool SetScreenRows(int rows) override;
  void Beep() override;
  void LoadGlyph(uint8_t code, const uint8_t bitmap[16]) override;
  // The built-in set of the height in force: 8 by 16 at 25 rows, 8 by 8 at 43 and 50.
  void RestoreCharacterSet() override;
  void ConsoleOutput(std::string_view, bool) override {}  // the screen shows video memory
  void EnterViewer() override {}

 private:
  const VideoMemory* video_ = nullptr;
  uint16_t segment_ = 0xB800;
  bool pointer_ = false;
  bool glyphsLoaded_ = false;
  uint32_t shownWrites_ = 0;
  uint32_t stepWrites_ = 0;  // the cells' write count at the last slow step
  int shownRows_ = 0;        // 0: the cells are compared with the adapter's memory at the next Show
  int startRows_ = 25;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  uint16_t shownAt_ = 0;  // the low word of the BIOS tick count at the last Show
  bool everShown_ = false;
};

}  // namespace kivo
