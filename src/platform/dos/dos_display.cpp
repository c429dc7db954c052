// Video memory, the cursor and the adapter through the BIOS (int 10h) and the BIOS data area
// (0040:0062 page, 0040:0063 controller port, 0040:006C tick count, 0040:0084 rows - 1).
#include "platform/dos/dos_display.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/far_memory.h"

namespace kivo {

namespace {

constexpr uint16_t kBiosData = 0x40;

int BiosRows() {
  far::LoadGs(kBiosData);
  const uint8_t lastRow = far::PeekGs<uint8_t>(0x84);
  return lastRow == 0 ? 25 : lastRow + 1;  // adapters before the EGA keep no row count
}

uint16_t BiosTicks() {
  far::LoadGs(kBiosData);
  return far::PeekGs<uint16_t>(0x6C);
}

// An 80-column text mode: 2 or 3 on a colour adapter, 7 on a monochrome one.
bool Text80(bool monochrome) {
  const uint8_t mode = static_cast<uint8_t>(bios::VideoMode());
  return monochrome ? mode == 7 : (mode == 2 || mode == 3);
}

void SetMode(uint8_t mode) {
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
               :
               : "a"(static_cast<uint16_t>(mode))
               : "bx", "cx", "dx", "memory", "cc");
}

// AH = 12h, BL = 30h: the scan lines of the next text mode (AL 1 = 350, 2 = 400).
void SetScanLines(uint8_t code) {
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
               :
               : "a"(static_cast<uint16_t>(0x1200 | code)), "b"(static_cast<uint16_t>(0x30))
               : "cx", "dx", "memory", "cc");
}

// AX = 1112h, BL = 0: the built-in 8-by-8 font, which gives 43 rows at 350 scan lines and
// 50 at 400. AX = 1102h and 1104h: the built-in 8-by-8 and 8-by-16 fonts into block 0, the
// character height kept.
void LoadRomFont(uint16_t function) {
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
               :
               : "a"(function), "b"(static_cast<uint16_t>(0))
               : "cx", "dx", "memory", "cc");
}

}  // namespace

void DosDisplay::Start() {
  far::LoadGs(kBiosData);
  segment_ = far::PeekGs<uint8_t>(0x63) == 0xB4 ? 0xB000 : 0xB800;
  const int rows = BiosRows();
  const bool text80 = Text80(Monochrome());
  if (text80 && (rows == 43 || rows == 50)) startRows_ = rows;
  if (!text80 || rows != 25) SetMode(Monochrome() ? 7 : 3);
  // The cells are written to page 0, so page 0 is the one shown (AH = 05h).
  far::LoadGs(kBiosData);
  if (far::PeekGs<uint8_t>(0x62) != 0) {
    asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
                 :
                 : "a"(static_cast<uint16_t>(0x0500))
                 : "bx", "cx", "dx", "memory", "cc");
  }
  shownRows_ = 0;
}

void DosDisplay::Reclaim(int rows) {
  if (!Text80(Monochrome()) || BiosRows() != rows) SetScreenRows(rows);
  shownRows_ = 0;
  cursorRow_ = 0;
}

void DosDisplay::Show() {
  const VideoMemory& video = *video_;
  if (video.writes != shownWrites_ || video.rows != shownRows_) {
    PointerOff();
    far::LoadGs(segment_);
    for (int row = 0; row < video.rows; ++row)
      far::CopyChangedWordsToGs(static_cast<uint16_t>(row * kColumns * 2), video.cells[row],
                                kColumns);
    PointerOn();
    shownWrites_ = video.writes;
    shownRows_ = video.rows;
  }
  // A cursor one place past column 80 (after text that filled a row) stands on column 80.
  const int column = video.cursorColumn > kColumns ? kColumns : video.cursorColumn;
  if (video.cursorRow != cursorRow_ || column != cursorColumn_) {
    bios::SetCursor(static_cast<uint8_t>(video.cursorRow - 1), static_cast<uint8_t>(column - 1));
    cursorRow_ = video.cursorRow;
    cursorColumn_ = column;
  }
  shownAt_ = BiosTicks();
  everShown_ = true;
}

void DosDisplay::ShowBeforeSlowStep(bool longStepsOnly) {
  // Cells written since the last step are a drawing in progress (the reads of a scan or a
  // search write nothing between them): its read never shows it half made.
  const bool drawing = video_->writes != stepWrites_;
  stepWrites_ = video_->writes;
  if (longStepsOnly && everShown_ && (drawing || static_cast<uint16_t>(BiosTicks() - shownAt_) < 2))
    return;
  Show();
}

bool DosDisplay::End() {
  Show();
  if (pointer_) mouse::Call(mouse::kReset);
  pointer_ = false;
  if (glyphsLoaded_) RestoreCharacterSet();
  if (video_->rows == startRows_) return false;
  SetScreenRows(startRows_);
  return true;
}

void DosDisplay::PointerOff() {
  if (pointer_) mouse::Call(mouse::kHidePointer);
}

void DosDisplay::PointerOn() {
  if (pointer_) mouse::Call(mouse::kShowPointer);
}

bool DosDisplay::EgaPresent() {
  return bios::EgaInformation() <= 3;
}

bool DosDisplay::VgaPresent() {
  return bios::DisplayCombination() == 0x1A;
}

bool DosDisplay::SetScreenRows(int rows) {
  if (Monochrome() && rows != 25) return false;
  if (rows == 25) {
    if (VgaPresent()) SetScanLines(2);
    SetMode(Monochrome() ? 7 : 3);
  } else if (rows == 43 && EgaPresent()) {
    if (VgaPresent()) SetScanLines(1);
    SetMode(3);
    LoadRomFont(0x1112);
  } else if (rows == 50 && VgaPresent()) {
    SetScanLines(2);
    SetMode(3);
    LoadRomFont(0x1112);
  } else {
    return false;
  }
  shownRows_ = 0;  // the mode change cleared the screen: everything is shown again
  cursorRow_ = 0;
  return BiosRows() == rows;
}

void DosDisplay::Beep() {
  bios::Teletype('\a');
}

// AX = 1100h: BH bytes per character, BL the font block, CX characters from DX, the bitmaps
// at ES:BP.
void DosDisplay::LoadGlyph(uint8_t code, const uint8_t bitmap[16]) {
  glyphsLoaded_ = true;
  asm volatile("pushw %%bp\n\tmovw %%si, %%bp\n\tint $0x10\n\tpopw %%bp"
               :
               : "a"(static_cast<uint16_t>(0x1100)), "b"(static_cast<uint16_t>(0x1000)),
                 "c"(static_cast<uint16_t>(1)), "d"(static_cast<uint16_t>(code)), "S"(bitmap)
               : "memory", "cc");
}

void DosDisplay::RestoreCharacterSet() {
  LoadRomFont(video_->rows == 25 ? 0x1104 : 0x1102);
  glyphsLoaded_ = false;
}

}  // namespace kivo
