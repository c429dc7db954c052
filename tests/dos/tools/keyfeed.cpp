// KEYFEED: types keys into a program while it runs, and takes pictures of its screen.
//   KEYFEED item...   stays resident; item is a key as four hex digits (scan code and
//                     character, 5000 = Down, 011B = Esc) or S (a picture of the screen)
//   KEYFEED /D        writes the pictures as SNAP1.BIN, SNAP2.BIN, ..., the screen as it is
//                     now as SCREEN.BIN, and FEED.TXT: "<items done> of <items>" (also
//                     without a resident copy: then only the screen, and "0 of 0")
// The next item is handled only when the program is waiting for a key: it has found the
// keyboard empty twice since the last item, and at least two timer ticks have passed. So a
// key never arrives while the program is busy (where a key wait that empties the keyboard
// first would drop it), and the same list gives the same screens on every run.
// A picture: columns (16 bits), rows (16 bits), then the cells, character and attribute.
#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/far_memory.h"

extern "C" {
void feeder_install();
void feeder_idle(uint16_t ticks);
}

namespace {

constexpr int kMaxItems = 100;
constexpr int kMaxPictures = 4;
constexpr uint16_t kPictureBytes = 4 + 2 * 80 * 50;
constexpr uint16_t kSnapshot = 0;

uint16_t items[kMaxItems];
int itemCount = 0;
int nextItem = 0;
int idleChecks = 0;
uint16_t lastTick = 0;
int pictureCount = 0;
uint8_t pictures[kMaxPictures][kPictureBytes];

// The screen as the BIOS data area describes it, into buffer; returns the bytes used.
uint16_t TakePicture(uint8_t* buffer) {
  using namespace kivo::far;
  LoadGs(0x40);
  uint16_t columns = PeekGs<uint16_t>(0x4A);
  uint16_t rows = static_cast<uint16_t>(PeekGs<uint8_t>(0x84) + 1);
  const uint16_t page = PeekGs<uint16_t>(0x4E);
  const bool mono = PeekGs<uint8_t>(0x63) == 0xB4;
  if (columns > 80) columns = 80;
  if (rows < 25 || rows > 50) rows = 25;
  buffer[0] = static_cast<uint8_t>(columns);
  buffer[1] = 0;
  buffer[2] = static_cast<uint8_t>(rows);
  buffer[3] = 0;
  LoadGs(mono ? 0xB000 : 0xB800);
  const uint16_t bytes = static_cast<uint16_t>(columns * rows * 2);
  for (uint16_t i = 0; i < bytes; ++i)
    buffer[4 + i] = PeekGs<uint8_t>(static_cast<uint16_t>(page + i));
  return static_cast<uint16_t>(bytes + 4);
}

bool WriteFile(const char* name, const void* data, uint16_t count) {
  const int32_t h = kivo::dos::Create(name);
  if (h < 0) return false;
  const bool ok = kivo::dos::Write(static_cast<uint16_t>(h), data, count) == count;
  return kivo::dos::Close(static_cast<uint16_t>(h)) == 0 && ok;
}

char* PutNumber(char* p, int n) {
  char digits[8];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) *p++ = digits[--k];
  return p;
}

// The resident copy's data segment, or 0 when none is installed.
uint16_t Resident() {
  uint16_t ax = 0x4B46, bx = 0;
  asm volatile("int $0x16" : "+a"(ax), "+b"(bx) : : "memory", "cc");
  return ax == 0x464B ? bx : 0;
}

int Dump() {
  using namespace kivo::far;
  // The resident copy is this same program: its variables lie at the same offsets. Without
  // one there are no pictures, only the screen.
  const uint16_t resident = Resident();
  auto residentInt = [resident](const int* variable) {
    LoadFs(resident);
    return PeekFs<int32_t>(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(variable)));
  };
  const int done = resident != 0 ? residentInt(&nextItem) : 0;
  const int total = resident != 0 ? residentInt(&itemCount) : 0;
  const int taken = resident != 0 ? residentInt(&pictureCount) : 0;
  static uint8_t copy[kPictureBytes];
  char name[] = "SNAP0.BIN";
  for (int k = 0; k < taken; ++k) {
    const uint16_t from = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pictures[k]));
    LoadFs(resident);
    for (uint16_t i = 0; i < kPictureBytes; ++i)
      copy[i] = PeekFs<uint8_t>(static_cast<uint16_t>(from + i));
    const uint16_t bytes = static_cast<uint16_t>(4 + 2 * copy[0] * copy[2]);
    name[4] = static_cast<char>('1' + k);
    if (!WriteFile(name, copy, bytes)) return 2;
  }
  const uint16_t bytes = TakePicture(copy);
  if (!WriteFile("SCREEN.BIN", copy, bytes)) return 2;
  char text[32];
  char* p = PutNumber(text, done);
  for (const char* s = " of "; *s != 0; ++s) *p++ = *s;
  p = PutNumber(p, total);
  *p++ = '\r';
  *p++ = '\n';
  return WriteFile("FEED.TXT", text, static_cast<uint16_t>(p - text)) ? 0 : 2;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Called from the int 16h entry when the program found the keyboard empty.
void feeder_idle(uint16_t ticks) {
  ++idleChecks;
  if (nextItem >= itemCount || idleChecks < 2 || static_cast<uint16_t>(ticks - lastTick) < 2)
    return;
  const uint16_t item = items[nextItem++];
  idleChecks = 0;
  lastTick = ticks;
  if (item == kSnapshot) {
    if (pictureCount < kMaxPictures) TakePicture(pictures[pictureCount++]);
    return;
  }
  uint16_t ax = 0x0500;  // put the key into the BIOS keyboard buffer
  asm volatile("int $0x16" : "+a"(ax) : "c"(item) : "memory", "cc");
}

int dos_main() {
  using namespace kivo::far;
  char tail[128];
  LoadFs(dos_psp_segment);
  const uint8_t length = PeekFs<uint8_t>(0x80);
  int n = 0;
  for (; n < length && n < 126; ++n) tail[n] = static_cast<char>(PeekFs<uint8_t>(0x81 + n));
  tail[n] = 0;

  const char* p = tail;
  while (*p == ' ') ++p;
  if (p[0] == '/' && (p[1] == 'D' || p[1] == 'd')) return Dump();
  if (Resident() != 0) return 4;
  while (*p != 0) {
    if (itemCount == kMaxItems) return 1;
    if ((*p == 'S' || *p == 's') && (p[1] == ' ' || p[1] == 0)) {
      items[itemCount++] = kSnapshot;
      ++p;
    } else {
      uint16_t code = 0;
      for (int i = 0; i < 4; ++i, ++p) {
        const int d = HexDigit(*p);
        if (d < 0) return 1;
        code = static_cast<uint16_t>(code << 4 | d);
      }
      if (code == kSnapshot || (*p != ' ' && *p != 0)) return 1;
      items[itemCount++] = code;
    }
    while (*p == ' ') ++p;
  }
  feeder_install();
  // Stay resident: everything from the PSP to the end of the data segment.
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  const uint16_t paragraphs = static_cast<uint16_t>(ds + 0x1000 - dos_psp_segment);
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x3100)), "d"(paragraphs) : "memory");
  return 0;
}
