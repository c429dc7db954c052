// KEYFEED: types keys into a program while it runs, and takes pictures of its screen.
//   KEYFEED [/M|/N] [/C] [/F|/R] [/T] item...
//                     stays resident; item is a key as four hex digits (scan code and
//                     character, 5000 = Down, 011B = Esc), S (a picture of the screen), B
//                     (Ctrl-Break as the BIOS makes it: int 1Bh, then the key 0000), or,
//                     with /M, Mrrcc (the pointer moved into row rr, column cc), L or R (a
//                     press of the left or right button), or, with /T, T and a key (the key,
//                     timed from when it is typed until the program waits again)
//                     /M: a scripted mouse driver takes interrupt 33h (keyfeed_entry.S): two
//                     buttons, the pointer where the program or the items put it, presses
//                     as the items make them; it draws nothing
//                     /N: no mouse driver (the interrupt 33h vector becomes 0000:0000)
//                     /C: drive A: has no disk: DOS's use of it meets a critical error
//                     (keyfeed_entry.S tells which calls)
//                     /F: a picture of the screen at the program's first file read and at
//                     its first file write (handles from 5 on), among the other pictures
//                     in the order taken
//                     /R: a picture of the screen at the program's first file read, and at
//                     its first file read after each key typed
//                     /T: times the program's start, from its EXEC until it first waits for
//                     a key, and the T items
//                     @NAME among the items: the items of file NAME (separated by blanks or
//                     line ends), for lists longer than DOS's 126-character command line
//   KEYFEED /D        writes the pictures as SNAP1.BIN, SNAP2.BIN, ..., the screen as it is
//                     now as SCREEN.BIN, and FEED.TXT: "<items done> of <items>" (also
//                     without a resident copy: then only the screen, and "0 of 0"); with the
//                     scripted mouse also MOUSE.TXT: the calls of functions 0 to 8, then the
//                     last limits (x from, x to, y from, y to), in decimal; with /C also
//                     CRITICAL.TXT: the critical-error handler's answers (I, R, A, F); with
//                     /T also TIMES.TXT: a line "start <counts>", then "<key> <counts>" for
//                     each T item, in counts of the timer chip (1,193,182 a second)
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
void feeder_install_mouse();
void feeder_install_critical();
void feeder_install_watch();
void feeder_install_timer();
uint32_t feeder_now();
void feeder_dos_event(uint16_t kind);
extern char feeder_answers[16];
extern uint16_t feeder_answer_count;
void feeder_idle(uint16_t ticks);
// The scripted mouse driver's state, kept by keyfeed_entry.S: x, y, presses of the left and
// right button, the limits (x from, x to, y from, y to), the calls of functions 0 to 8.
extern uint16_t feeder_mouse[17];
}

namespace {

constexpr int kMaxItems = 100;
constexpr int kMaxPictures = 4;
constexpr uint16_t kPictureBytes = 4 + 2 * 80 * 50;
// An item: a key word, or one of these in the high half with its operand in the low half.
constexpr uint32_t kSnapshot = 0x10000;
constexpr uint32_t kMove = 0x20000;   // row << 8 | column
constexpr uint32_t kPress = 0x30000;  // the button
constexpr uint32_t kBreak = 0x40000;
constexpr uint32_t kTimedKey = 0x50000;
constexpr int kMaxTimes = 40;

uint32_t items[kMaxItems];
int itemCount = 0;
int nextItem = 0;
int idleChecks = 0;
int mouseScripted = 0;
int criticalErrors = 0;
int filePictures = 0;
int readsAfterKeys = 0;
int timing = 0;
bool readPictured = false;
bool writePictured = false;
// The times taken: the start, then each timed key; the key of each (0 for the start).
uint32_t times[kMaxTimes];
uint16_t timedKeys[kMaxTimes];
int timeCount = 0;
uint32_t timedSince = 0;  // when the key or the start being timed began
bool timingNow = false;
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
  if (resident != 0 && residentInt(&criticalErrors) != 0) {
    LoadFs(resident);
    const uint16_t n =
        PeekFs<uint16_t>(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&feeder_answer_count)));
    char text[16];
    for (uint16_t i = 0; i < n && i < 16; ++i)
      text[i] = static_cast<char>(
          PeekFs<uint8_t>(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&feeder_answers[i]))));
    if (!WriteFile("CRITICAL.TXT", text, n)) return 2;
  }
  if (resident != 0 && residentInt(&mouseScripted) != 0) {
    char text[128];
    char* p = text;
    for (int i = 8; i < 17; ++i) {
      LoadFs(resident);
      p = PutNumber(p, PeekFs<uint16_t>(
                           static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&feeder_mouse[i]))));
      *p++ = ' ';
    }
    for (int i = 4; i < 8; ++i) {
      LoadFs(resident);
      p = PutNumber(p, PeekFs<uint16_t>(
                           static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&feeder_mouse[i]))));
      *p++ = i < 7 ? ' ' : '\r';
    }
    *p++ = '\n';
    if (!WriteFile("MOUSE.TXT", text, static_cast<uint16_t>(p - text))) return 2;
  }
  if (resident != 0 && residentInt(&timing) != 0) {
    static char text[kMaxTimes * 20];
    char* p = text;
    const int n = residentInt(&timeCount);
    for (int k = 0; k < n && k < kMaxTimes; ++k) {
      LoadFs(resident);
      const uint16_t key =
          PeekFs<uint16_t>(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&timedKeys[k])));
      const uint32_t counts =
          PeekFs<uint32_t>(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&times[k])));
      if (key == 0) {
        for (const char* s = "start"; *s != 0; ++s) *p++ = *s;
      } else {
        for (int shift = 12; shift >= 0; shift -= 4) *p++ = "0123456789ABCDEF"[(key >> shift) & 15];
      }
      *p++ = ' ';
      p = PutNumber(p, static_cast<int>(counts));
      *p++ = '\r';
      *p++ = '\n';
    }
    if (!WriteFile("TIMES.TXT", text, static_cast<uint16_t>(p - text))) return 2;
  }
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

// Writes text to standard output.
void Say(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  kivo::dos::Write(1, text, n);
}

// An item file read into itemText, its line ends and tabs made blanks; 1 when it cannot be read.
char itemText[1024];
int ReadItemFile(const char* p) {
  char name[80];
  int n = 0;
  for (; p[n] != ' ' && p[n] != 0 && n < 79; ++n) name[n] = p[n];
  name[n] = 0;
  const int32_t h = kivo::dos::Open(name, 0);
  if (h < 0) return 1;
  const int32_t got = kivo::dos::Read(static_cast<uint16_t>(h), itemText, sizeof itemText - 1);
  kivo::dos::Close(static_cast<uint16_t>(h));
  if (got < 0 || got == static_cast<int32_t>(sizeof itemText - 1)) return 1;
  for (int32_t i = 0; i < got; ++i)
    if (itemText[i] == '\r' || itemText[i] == '\n' || itemText[i] == '\t') itemText[i] = ' ';
  itemText[got] = 0;
  return 0;
}

// Items from p: key words and the letters above; in the command line, @NAME takes the items
// of file NAME. 0 when every item was taken, 1 at the first bad one.
int ParseItems(const char* p, bool fromTail) {
  while (*p == ' ') ++p;
  auto ends = [](const char* q) { return *q == ' ' || *q == 0; };
  auto decimal = [](const char* q) {
    return q[0] >= '0' && q[0] <= '9' && q[1] >= '0' && q[1] <= '9' ? (q[0] - '0') * 10 + q[1] - '0'
                                                                    : -1;
  };
  while (*p != 0) {
    if (*p == '@' && fromTail) {
      if (ReadItemFile(p + 1) != 0 || ParseItems(itemText, false) != 0) return 1;
      while (*p != ' ' && *p != 0) ++p;
      while (*p == ' ') ++p;
      continue;
    }
    if (itemCount == kMaxItems) return 1;
    const char c = static_cast<char>(*p & ~0x20);
    if ((c == 'S' || c == 'B') && ends(p + 1)) {
      items[itemCount++] = c == 'S' ? kSnapshot : kBreak;
      ++p;
    } else if (mouseScripted && (c == 'L' || c == 'R') && ends(p + 1)) {
      items[itemCount++] = kPress | (c == 'R' ? 1 : 0);
      ++p;
    } else if (timing && c == 'T' && ends(p + 5)) {
      uint16_t code = 0;
      for (int i = 1; i <= 4; ++i) {
        const int d = HexDigit(p[i]);
        if (d < 0) return 1;
        code = static_cast<uint16_t>(code << 4 | d);
      }
      items[itemCount++] = kTimedKey | code;
      p += 5;
    } else if (mouseScripted && c == 'M' && ends(p + 5)) {
      const int row = decimal(p + 1), column = decimal(p + 3);
      if (row < 1 || column < 1) return 1;
      items[itemCount++] = kMove | static_cast<uint32_t>(row << 8 | column);
      p += 5;
    } else {
      uint16_t code = 0;
      for (int i = 0; i < 4; ++i, ++p) {
        const int d = HexDigit(*p);
        if (d < 0) return 1;
        code = static_cast<uint16_t>(code << 4 | d);
      }
      if (!ends(p)) return 1;
      items[itemCount++] = code;
    }
    while (*p == ' ') ++p;
  }
  return 0;
}

}  // namespace

// Called from the int 16h entry when the program found the keyboard empty.
void feeder_idle(uint16_t ticks) {
  if (timingNow) {
    timingNow = false;
    if (timeCount < kMaxTimes) times[timeCount++] = feeder_now() - timedSince;
  }
  ++idleChecks;
  if (nextItem >= itemCount || idleChecks < 2 || static_cast<uint16_t>(ticks - lastTick) < 2)
    return;
  const uint32_t item = items[nextItem++];
  idleChecks = 0;
  lastTick = ticks;
  const uint16_t operand = static_cast<uint16_t>(item);
  switch (item & 0xFFFF0000u) {
    case kSnapshot:
      if (pictureCount < kMaxPictures) TakePicture(pictures[pictureCount++]);
      return;
    case kMove:
      feeder_mouse[0] = static_cast<uint16_t>((operand % 256 - 1) * 8 + 3);
      feeder_mouse[1] = static_cast<uint16_t>((operand / 256 - 1) * 8 + 3);
      return;
    case kPress:
      ++feeder_mouse[2 + operand];
      return;
    case kBreak:
      asm volatile("int $0x1B" ::: "memory", "cc");
      break;
    case kTimedKey:
      if (timeCount < kMaxTimes) {
        timedKeys[timeCount] = operand;
        timingNow = true;
        timedSince = feeder_now();
      }
      break;
  }
  readPictured = readPictured && !readsAfterKeys;
  uint16_t ax = 0x0500;  // put the key into the BIOS keyboard buffer
  asm volatile("int $0x16" : "+a"(ax) : "c"(operand) : "memory", "cc");
}

// Called from the int 21h entry: 0 the first EXEC, 1 a read and 2 a write of a file.
void feeder_dos_event(uint16_t kind) {
  if (kind == 0) {
    if (timing && timeCount < kMaxTimes) {
      timedKeys[timeCount] = 0;
      timingNow = true;
      timedSince = feeder_now();
    }
    return;
  }
  if ((!filePictures && !readsAfterKeys) || pictureCount >= kMaxPictures) return;
  if (kind == 2 && !filePictures) return;
  bool& pictured = kind == 1 ? readPictured : writePictured;
  if (pictured) return;
  pictured = true;
  TakePicture(pictures[pictureCount++]);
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
  bool noMouse = false;
  while (p[0] == '/') {
    const char option = static_cast<char>(p[1] & ~0x20);
    if (option == 'M') {
      mouseScripted = 1;
    } else if (option == 'N') {
      noMouse = true;
    } else if (option == 'C') {
      criticalErrors = 1;
    } else if (option == 'F') {
      filePictures = 1;
    } else if (option == 'R') {
      readsAfterKeys = 1;
    } else if (option == 'T') {
      timing = 1;
    } else {
      return 1;
    }
    p += 2;
    while (*p == ' ') ++p;
  }
  if (length > 126 || ParseItems(p, true) != 0) {
    Say("KEYFEED: bad item, or more than 126 characters of items (use @file)\r\n");
    return 1;
  }
  feeder_install();
  if (mouseScripted) feeder_install_mouse();
  if (criticalErrors) feeder_install_critical();
  if (filePictures || readsAfterKeys || timing) feeder_install_watch();
  if (timing) feeder_install_timer();
  if (noMouse) {
    asm volatile("pushw %%ds\n\tpushw %%dx\n\tpopw %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2533)), "d"(static_cast<uint16_t>(0))
                 : "memory", "cc");
  }
  // Stay resident: everything from the PSP to the end of the data segment.
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  const uint16_t paragraphs = static_cast<uint16_t>(ds + 0x1000 - dos_psp_segment);
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x3100)), "d"(paragraphs) : "memory");
  return 0;
}
