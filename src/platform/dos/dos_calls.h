// The DOS (int 21h) and BIOS (int 10h, 16h) calls of the DOS build, as inline assembly for
// code compiled with -m16 in the small model (DS = ES = SS). A call that can fail returns
// the DOS error code as a negative number; the carry flag is read back as a flag output.
#pragma once

#include <cstdint>

extern "C" uint16_t dos_psp_segment;  // set by crt0
extern "C" int dos_main();            // the program; crt0 ends with its result

// The critical-error, Ctrl-C and Ctrl-Break handlers (dos_guard.S): install takes the three
// vectors, restore puts them back (each does nothing when already done); the mark is the
// last critical error's code + 1, 0 for none, and is cleared by taking it.
extern "C" void dos_guard_install();
extern "C" void dos_guard_restore();
extern "C" uint8_t dos_guard_take_mark();

// A failure of the runtime support (memory that ran out, a check of the C++ library) at the
// code offset place: the hook's end, which the DOS runtime sets while it runs (the failure
// line, exit code 2), else the text alone and exit code 255 (the test programs).
extern "C" [[noreturn]] void dos_support_failure(const char* text, uint16_t place);
extern "C" void (*dos_failure_hook)(const char* text, uint16_t place);

namespace kivo::dos {

// The int 21h functions called: the function in AH, a subfunction (where there is one) in AL.
enum Function : uint16_t {
  kSelectDisk = 0x0E00,            // AH=0Eh: select the current drive
  kCurrentDisk = 0x1900,           // AH=19h: get the current drive
  kSetTransferArea = 0x1A00,       // AH=1Ah: set the disk transfer area
  kGetTransferArea = 0x2F00,       // AH=2Fh: get the disk transfer area
  kGetVersion = 0x3000,            // AH=30h: get the DOS version
  kCreateFile = 0x3C00,            // AH=3Ch: create or cut a file
  kOpenFile = 0x3D00,              // AH=3Dh: open a file (AL: access and sharing)
  kCloseFile = 0x3E00,             // AH=3Eh: close a handle
  kReadFile = 0x3F00,              // AH=3Fh: read from a handle
  kWriteFile = 0x4000,             // AH=40h: write to a handle
  kSeek = 0x4200,                  // AH=42h: move the file pointer (AL: whence)
  kDeviceInformation = 0x4400,     // AX=4400h: IOCTL, get the device information
  kSetDeviceInformation = 0x4401,  // AX=4401h: IOCTL, set the device information
  kCurrentDirectory = 0x4700,      // AH=47h: get the current directory
  kAllocate = 0x4800,              // AH=48h: allocate memory
  kExec = 0x4B00,                  // AX=4B00h: load and run a program
  kTerminate = 0x4C00,             // AH=4Ch: end the program (AL: exit code)
  kChildExitCode = 0x4D00,         // AH=4Dh: get the ended child's exit code
  kFindFirst = 0x4E00,             // AH=4Eh: find the first matching entry
  kFindNext = 0x4F00,              // AH=4Fh: find the next matching entry
  kFileTime = 0x5700,              // AX=5700h: get a file's date and time
};

// Result of a call that answers a count or a handle: -(error code) on failure.
inline int32_t Result(bool carry, uint16_t ax) {
  return carry ? -static_cast<int32_t>(ax) : static_cast<int32_t>(ax);
}

inline int32_t Write(uint16_t handle, const void* buffer, uint16_t count) {
  uint16_t ax = kWriteFile;
  bool cf;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(cf)
               : "b"(handle), "c"(count), "d"(buffer)
               : "memory");
  return Result(cf, ax);
}

inline int32_t Read(uint16_t handle, void* buffer, uint16_t count) {
  uint16_t ax = kReadFile;
  bool cf;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(cf)
               : "b"(handle), "c"(count), "d"(buffer)
               : "memory");
  return Result(cf, ax);
}

// Reads into another segment: DS points there only around the interrupt.
inline int32_t ReadFar(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  uint16_t ax = kReadFile;
  bool cf;
  asm volatile("pushw %%ds\n\tmovw %[seg], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax), "=@ccc"(cf)
               : "b"(handle), "c"(count), "d"(offset), [seg] "r"(segment)
               : "memory");
  return Result(cf, ax);
}

// Function 3Dh; access: 0 read, 1 write, 2 both, plus the sharing mode bits.
inline int32_t Open(const char* path, uint8_t access) {
  uint16_t ax = static_cast<uint16_t>(kOpenFile | access);
  bool cf;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "d"(path) : "memory");
  return Result(cf, ax);
}

// Function 3Ch: a new empty file (an existing one is cut to length 0), attribute normal.
inline int32_t Create(const char* path) {
  uint16_t ax = kCreateFile;
  bool cf;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "c"(0), "d"(path) : "memory");
  return Result(cf, ax);
}

inline int32_t Close(uint16_t handle) {
  uint16_t ax = kCloseFile;
  bool cf;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "b"(handle) : "memory");
  return cf ? -static_cast<int32_t>(ax) : 0;
}

// Function 42h; whence: 0 from the start, 1 from the current position, 2 from the end.
// The new position, or -(error code).
inline int32_t Seek(uint16_t handle, int32_t offset, uint8_t whence) {
  uint16_t ax = static_cast<uint16_t>(kSeek | whence);
  uint16_t dx = static_cast<uint16_t>(offset);
  bool cf;
  asm volatile("int $0x21"
               : "+a"(ax), "+d"(dx), "=@ccc"(cf)
               : "b"(handle), "c"(static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16))
               : "memory");
  if (cf) return -static_cast<int32_t>(ax);
  return static_cast<int32_t>((static_cast<uint32_t>(dx) << 16) | ax);
}

// Function 4400h: the device information word of a handle (bit 7 set: a device).
inline int32_t DeviceInfo(uint16_t handle) {
  uint16_t ax = kDeviceInformation, dx = 0;
  bool cf;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx), "=@ccc"(cf) : "b"(handle) : "memory");
  return cf ? -static_cast<int32_t>(ax) : dx;
}

// Function 48h: a block of paragraphs; the segment, or 0 when DOS has not that much.
inline uint16_t Allocate(uint16_t paragraphs) {
  uint16_t ax = kAllocate, bx = paragraphs;
  bool cf;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "=@ccc"(cf) : : "memory");
  return cf ? 0 : ax;
}

inline uint16_t Version() {  // AL = major, AH = minor
  uint16_t ax = kGetVersion;
  asm volatile("int $0x21" : "+a"(ax) : : "bx", "cx", "memory", "cc");
  return ax;
}

inline uint8_t CurrentDrive() {  // function 19h: 0 = A
  uint16_t ax = kCurrentDisk;
  asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
  return static_cast<uint8_t>(ax);
}

inline void SelectDrive(uint8_t drive) {  // function 0Eh: 0 = A
  uint16_t ax = kSelectDisk;
  asm volatile("int $0x21" : "+a"(ax) : "d"(static_cast<uint16_t>(drive)) : "memory", "cc");
}

// Function 47h: the current directory of a drive (0 = current, 1 = A) into 64 bytes.
inline bool CurrentDirectory(uint8_t drive, char* buffer) {
  uint16_t ax = kCurrentDirectory;
  bool cf;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(cf)
               : "d"(static_cast<uint16_t>(drive)), "S"(buffer)
               : "memory");
  return !cf;
}

inline void* TransferArea() {  // function 2Fh; the area lies in the data segment here
  uint16_t ax = kGetTransferArea;
  uint16_t bx;
  asm volatile("pushw %%es\n\tint $0x21\n\tpopw %%es" : "+a"(ax), "=b"(bx) : : "memory", "cc");
  return reinterpret_cast<void*>(static_cast<uintptr_t>(bx));
}

inline void SetTransferArea(void* area) {  // function 1Ah
  uint16_t ax = kSetTransferArea;
  asm volatile("int $0x21" : "+a"(ax) : "d"(area) : "memory", "cc");
}

// Function 4Eh: the first entry matching path with the attribute mask, into the transfer area.
inline bool FindFirst(const char* path, uint16_t attributes) {
  uint16_t ax = kFindFirst;
  bool cf;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "c"(attributes), "d"(path) : "memory");
  return !cf;
}

// Function 4Fh: the next entry of the search whose record is the transfer area.
inline bool FindNext() {
  uint16_t ax = kFindNext;
  bool cf;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : : "memory");
  return !cf;
}

// Function 5700h: the date and time of a handle's file, date << 16 | time; 0 when DOS
// refuses.
inline uint32_t FileTime(uint16_t handle) {
  uint16_t ax = kFileTime, date, time;
  bool cf;
  asm volatile("int $0x21"
               : "+a"(ax), "=c"(time), "=d"(date), "=@ccc"(cf)
               : "b"(handle)
               : "memory");
  return cf ? 0 : uint32_t{date} << 16 | time;
}

[[noreturn]] inline void Terminate(uint8_t code) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(kTerminate | code)) : "memory");
  __builtin_unreachable();
}

}  // namespace kivo::dos

namespace kivo::mouse {

// The int 33h functions called, in AX.
enum Function : uint16_t {
  kReset = 0,             // reset the driver: AX FFFFh when there is one, BX the buttons
  kShowPointer = 1,       // show the pointer
  kHidePointer = 2,       // hide the pointer
  kGetPosition = 3,       // CX, DX: the pointer's pixel
  kSetPosition = 4,       // move the pointer to pixel CX, DX
  kPressCount = 5,        // BX: presses of button BX since the last call
  kHorizontalLimits = 7,  // CX to DX
  kVerticalLimits = 8,    // CX to DX
};

// Int 33h, the mouse driver: AX is the function; the registers come back as it answers.
void Call(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);
void Call(uint16_t function);  // BX = CX = DX = 0

}  // namespace kivo::mouse

namespace kivo::bios {

// Int 10h: some BIOSes change BP, so it is kept around every video call.
inline uint16_t VideoMode() {  // AL = mode, AH = columns
  uint16_t ax = 0x0F00;
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp" : "+a"(ax) : : "bx", "memory", "cc");
  return ax;
}

inline void SetCursor(uint8_t row, uint8_t column) {  // from 0
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
               :
               : "a"(static_cast<uint16_t>(0x0200)), "b"(static_cast<uint16_t>(0)),
                 "d"(static_cast<uint16_t>(row << 8 | column))
               : "memory", "cc");
}

// The EGA test (AH = 12h, BL = 10h): BL comes back as the memory code 0 to 3 on an EGA or
// better, unchanged otherwise.
inline uint8_t EgaInformation() {
  uint16_t ax = 0x1200, bx = 0xFF10, cx = 0;
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
               : "+a"(ax), "+b"(bx), "+c"(cx)
               :
               : "memory", "cc");
  return static_cast<uint8_t>(bx);
}

// The VGA test (AX = 1A00h): AL comes back as 1Ah on a VGA.
inline uint8_t DisplayCombination() {
  uint16_t ax = 0x1A00, bx = 0;
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp" : "+a"(ax), "+b"(bx) : : "memory", "cc");
  return static_cast<uint8_t>(ax);
}

// Teletype output of one character (AH = 0Eh); BEL sounds the speaker.
inline void Teletype(char c) {
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
               :
               : "a"(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c))),
                 "b"(static_cast<uint16_t>(7))
               : "memory", "cc");
}

// Int 16h function 01h: true when a key is waiting (it stays in the buffer).
inline bool KeyWaiting() {
  uint16_t ax = 0x0100;
  bool zf;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(zf) : : "memory");
  return !zf;
}

// Int 16h function 00h: the next key, scan code << 8 | character; waits for one.
inline uint16_t ReadKey() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
  return ax;
}

}  // namespace kivo::bios
