// DOS services over int 21h. Names go to DOS as NUL-terminated copies of at most 79
// characters in pathBuffer; a name stops at a NUL inside it, as the copy does.
#include "platform/dos/dos_system.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/far_memory.h"
#include "platform/append_mark.h"
#include "platform/dos_names.h"

namespace kivo {

namespace {

constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorBadName = 123;
constexpr uint16_t kLargestRead = 0x8000;

char pathBuffer[80];

// Copies name into pathBuffer; false when it is empty there.
bool ToPathBuffer(std::string_view name) {
  size_t n = 0;
  while (n < name.size() && n < 79 && name[n] != '\0') {
    pathBuffer[n] = name[n];
    ++n;
  }
  pathBuffer[n] = '\0';
  return n != 0;
}

// Under DOS 3 and later files are opened with sharing mode deny-none, so the running
// executable and a file another program has open can be read.
uint8_t ReadAccess() {
  return static_cast<uint8_t>(dos::Version()) >= 3 ? 0x40 : 0x00;
}

// A name with a colon past the drive's is a device's form: it ends in ":" or ":BIN" (raw
// output), "LPT1:" and "LPT1:BIN" for LPT1. The length of the name before that colon (0 for
// a plain name), npos for any other colon there.
constexpr size_t kPlainName = 0;
size_t DeviceForm(std::string_view name, bool& raw) {
  const size_t colon = name.find(':', 2);
  if (colon == std::string_view::npos) return kPlainName;
  const std::string_view rest = name.substr(colon + 1);
  raw = rest.size() == 3 && (rest[0] | 0x20) == 'b' && (rest[1] | 0x20) == 'i' &&
        (rest[2] | 0x20) == 'n';
  return rest.empty() || raw ? colon : std::string_view::npos;
}

bool IsDevice(uint16_t handle) {
  const int32_t info = dos::DeviceInfo(handle);
  return info >= 0 && (info & 0x80) != 0;
}

// Puts a device handle into raw mode (IOCTL 4401h, bit 5): bytes pass unchanged.
void SetRawMode(uint16_t handle) {
  const int32_t info = dos::DeviceInfo(handle);
  uint16_t ax = dos::kSetDeviceInformation;
  const uint16_t dx = static_cast<uint16_t>((info & 0xFF) | 0x20);
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle), "d"(dx) : "memory", "cc");
}

// A result that a critical error made a failure: DOS's code + 13h, the extended error code
// (the call may even have answered success, when DOS was told to ignore the error).
int32_t Guarded(int32_t result) {
  const uint8_t mark = dos_guard_take_mark();
  return mark != 0 ? -static_cast<int32_t>(mark + 0x12) : result;
}

}  // namespace

std::string_view DosFailureText(uint16_t error, bool device) {
  switch (error) {
    case 2:  // file not found
      return failure::kFileNotFound;
    case 3:   // path not found
    case 15:  // invalid drive
      return failure::kPathNotFound;
    case 4:  // too many open files
      return failure::kTooManyFiles;
    case 5:   // access denied
    case 19:  // write-protected disk
    case 32:  // sharing violation
    case 33:  // lock violation
      return failure::kPermissionDenied;
    case 8:  // not enough memory
      return failure::kOutOfMemory;
    case 21:  // not ready: a drive without a disk, a printer that does not answer
      return device ? failure::kDeviceTimeout : failure::kDiskNotReady;
    case 28:  // out of paper
      return failure::kOutOfPaper;
    case 39:  // disk full (DOS 4 and later)
      return failure::kDiskFull;
    case 123:  // bad characters in the name
      return failure::kBadFileName;
    case 23:  // CRC error
    case 25:  // seek error
    case 27:  // sector not found
    case 29:  // write fault
    case 30:  // read fault
    case 31:  // general failure
      return failure::kDeviceIoError;
    default:
      return failure::kIllegalFunctionCall;
  }
}

void DosSystem::Fail(uint16_t error, uint16_t place, bool device) {
  runtime_.Fail(DosFailureText(error, device), kMainModule, place);
  __builtin_unreachable();  // g++ does not carry [[noreturn]] through the virtual call
}

DosSystem::File& DosSystem::Known(int handle) {
  if (handle < 0 || handle >= kMaxHandles || !files_[handle].open)
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kHandle);
  return files_[handle];
}

// A file exists when it opens for reading as the run-time file services open it.
bool DosSystem::FileExists(std::string_view name) {
  bool deviceForm = false, raw = false;
  const int32_t h = OpenName(name, FileMode::Input, deviceForm, raw);
  if (h < 0) return false;
  dos::Close(static_cast<uint16_t>(h));
  return true;
}

std::string DosSystem::GetCurrentDrive() {
  return std::string(1, static_cast<char>('A' + dos::CurrentDrive()));
}

std::string DosSystem::GetCurrentDirectory(std::string_view drive) {
  const uint8_t number = drive.empty() ? 0 : static_cast<uint8_t>(drive[0] & 31);
  dos_guard_take_mark();
  if (Guarded(dos::CurrentDirectory(number, pathBuffer) ? 0 : -1) < 0) return {};
  pathBuffer[63] = '\0';
  return "\\" + std::string(pathBuffer);
}

std::string DosSystem::CurrentFolder() {
  std::string folder = GetCurrentDrive();
  folder += ':';
  folder += GetCurrentDirectory(folder);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

void DosSystem::SetCurrentDrive(std::string_view drive) {
  if (drive.empty()) return;
  dos::SelectDrive(static_cast<uint8_t>((drive[0] & 31) - 1));
}

bool DosSystem::DirectoryExists(std::string_view path) {
  // The search record is lent to DOS as the disk transfer area and handed back after.
  uint8_t record[43] = {};
  void* previous = dos::TransferArea();
  dos::SetTransferArea(record);
  bool found = false;
  if (!path.empty() && ToPathBuffer(path)) {
    const std::string_view name(pathBuffer);
    const size_t length = name.size();
    if (HasWildcard(name)) {
      found = false;
    } else if (name == "\\") {
      found = true;
    } else if (name[1] == ':' && (length == 2 || (length == 3 && name[2] == '\\'))) {
      // The drive test: select the drive and see whether DOS took it; no disk is read.
      const uint8_t current = dos::CurrentDrive();
      const uint8_t wanted = static_cast<uint8_t>((name[0] & 31) - 1);
      if (wanted == current) {
        found = true;
      } else {
        dos::SelectDrive(wanted);
        found = dos::CurrentDrive() != current;
        if (found) dos::SelectDrive(current);
      }
    } else if (dos_guard_take_mark(), Guarded(dos::FindFirst(pathBuffer, 0x10) ? 0 : -1) == 0) {
      found = (record[0x15] & 0x10) != 0;
    }
  }
  dos::SetTransferArea(previous);
  return found;
}

namespace {

// One call of the search with its record as the transfer area, under the critical-error
// guard; the caller's transfer area is handed back.
bool Search(uint8_t* record, bool first) {
  void* previous = dos::TransferArea();
  dos::SetTransferArea(record);
  dos_guard_take_mark();
  const bool found =
      Guarded((first ? dos::FindFirst(pathBuffer, 0) : dos::FindNext()) ? 0 : -1) == 0;
  dos::SetTransferArea(previous);
  return found;
}

}  // namespace

// Attribute 0: normal files only (read-only and archived ones too), no directories, hidden
// or system files, no volume label.
bool DosSystem::FindFirstFile(std::string_view pattern, FoundFile& found) {
  return ToPathBuffer(pattern) && FindNext(found, true);
}

bool DosSystem::FindNextFile(FoundFile& found) {
  return FindNext(found, false);
}

bool DosSystem::FindNext(FoundFile& found, bool first) {
  if (!Search(searchRecord_, first)) return false;
  found.name = reinterpret_cast<const char*>(searchRecord_ + 0x1E);
  return true;
}

void DosSystem::GetDosVersion(int16_t& major, int16_t& minor) {
  const uint16_t v = dos::Version();
  major = static_cast<int16_t>(v & 0xFF);
  minor = static_cast<int16_t>(v >> 8);
  if (major == 0) {  // DOS 1 answers 0
    major = 1;
    minor = 0;
  }
}

// After the environment's strings (each ended by a NUL, the list by an empty one) come a word
// count and the program's full path (DOS 3 and later). The walk stops at the end of the 32 KiB
// an environment may hold.
std::string DosSystem::GetProgramPath() {
  if (static_cast<uint8_t>(dos::Version()) < 3) return {};
  far::LoadFs(dos_psp_segment);
  const uint16_t environment = far::PeekFs<uint16_t>(0x2C);
  far::LoadFs(environment);
  uint16_t i = 0;
  while (i < 0x8000 && far::PeekFs<uint8_t>(i) != 0) {
    while (i < 0x8000 && far::PeekFs<uint8_t>(i) != 0) ++i;
    ++i;
  }
  i = static_cast<uint16_t>(i + 3);
  std::string path;
  for (char c; path.size() < 128 && (c = static_cast<char>(far::PeekFs<uint8_t>(i))) != 0; ++i)
    path += UpperAsciiChar(c);
  return path;
}

// PSP:80h holds the tail's length, PSP:81h the tail, ended by a CR.
std::string DosSystem::CommandTail() {
  far::LoadFs(dos_psp_segment);
  uint8_t length = far::PeekFs<uint8_t>(0x80);
  if (length > 127) length = 127;
  std::string tail(length, ' ');
  for (uint8_t i = 0; i < length; ++i) tail[i] = static_cast<char>(far::PeekFs<uint8_t>(0x81 + i));
  return tail;
}

int32_t DosSystem::OpenName(std::string_view name, FileMode mode, bool& deviceForm, bool& raw) {
  const size_t form = DeviceForm(name, raw);
  deviceForm = form != kPlainName;
  if (form == std::string_view::npos || !ToPathBuffer(deviceForm ? name.substr(0, form) : name) ||
      HasWildcard(pathBuffer))
    return -kErrorBadName;
  int32_t h = 0;
  dos_guard_take_mark();
  switch (mode) {
    case FileMode::Binary:
    case FileMode::Input:
      h = dos::Open(pathBuffer, ReadAccess());
      break;
    case FileMode::Output:
      h = deviceForm ? dos::Open(pathBuffer, 1) : dos::Create(pathBuffer);
      break;
    case FileMode::Append:
      h = dos::Open(pathBuffer, 2);
      if (h == -kErrorFileNotFound) h = dos::Create(pathBuffer);
      break;
  }
  int32_t result = Guarded(h);
  // A device's form names a device, never a file: such a file is left as it was.
  if (deviceForm &&
      (result == -kErrorFileNotFound || (result >= 0 && !IsDevice(static_cast<uint16_t>(result)))))
    result = -kErrorBadName;
  if (result < 0 && h >= 0) dos::Close(static_cast<uint16_t>(h));  // opened, though refused
  return result;
}

int DosSystem::Open(std::string_view name, FileMode mode) {
  display_.ShowBeforeSlowStep();
  bool deviceForm = false, raw = false;
  const int32_t h = OpenName(name, mode, deviceForm, raw);
  if (h < 0) Fail(static_cast<uint16_t>(-h), file_place::kOpen, deviceForm);
  const uint16_t handle = static_cast<uint16_t>(h);
  if (handle >= kMaxHandles) {
    dos::Close(handle);
    runtime_.Fail(failure::kTooManyFiles, kMainModule, file_place::kOpen);
  }
  File& file = files_[handle];
  file = File{};
  file.open = true;
  file.mode = mode;
  file.device = IsDevice(handle);
  if (file.device && raw) SetRawMode(handle);
  if (mode == FileMode::Append && !file.device) {
    // The file is cut where writing starts (append_mark.h).
    const int32_t size = dos::Seek(handle, 0, 2);
    if (size > 0) {
      const int32_t from = AppendMarkFrom(size);
      char last[kAppendMarkWindow];
      dos::Seek(handle, from, 0);
      const int32_t got = dos::Read(handle, last, static_cast<uint16_t>(size - from));
      const int32_t mark = AppendMarkIn(last, got);
      if (mark < got) {
        dos::Seek(handle, from + mark, 0);
        const int32_t cut = dos::Write(handle, last, 0);  // a write of 0 bytes sets the length
        if (cut < 0) {
          dos::Close(handle);
          file.open = false;
          Fail(static_cast<uint16_t>(-cut), file_place::kOpen);
        }
      }
      dos::Seek(handle, 0, 2);
    }
  }
  return handle;
}

int32_t DosSystem::Length(int handle) {
  File& file = Known(handle);
  if (file.device) return 0;
  const uint16_t h = static_cast<uint16_t>(handle);
  const int32_t here = dos::Seek(h, 0, 1);
  const int32_t end = dos::Seek(h, 0, 2);
  if (here < 0 || end < 0) Fail(static_cast<uint16_t>(here < 0 ? -here : -end), file_place::kRead);
  dos::Seek(h, here, 0);
  return end;
}

uint32_t DosSystem::FileTime(int handle) {
  return Known(handle).device ? 0 : dos::FileTime(static_cast<uint16_t>(handle));
}

int32_t DosSystem::ReadAt(int handle, int32_t position, char* buffer, int32_t count) {
  File& file = Known(handle);
  if (position < 1 || count < 0)
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kRead);
  if (file.device || count == 0) return 0;
  display_.ShowBeforeSlowStep(true);
  const uint16_t h = static_cast<uint16_t>(handle);
  const int32_t at = dos::Seek(h, position - 1, 0);
  if (at < 0) Fail(static_cast<uint16_t>(-at), file_place::kRead);
  dos_guard_take_mark();
  int32_t total = 0;
  while (total < count) {
    const int32_t left = count - total;
    const uint16_t part = static_cast<uint16_t>(left > kLargestRead ? kLargestRead : left);
    const int32_t n = Guarded(dos::Read(h, buffer + total, part));
    if (n < 0) Fail(static_cast<uint16_t>(-n), file_place::kRead);
    total += n;
    if (n < part) break;  // the end of the file
  }
  return total;
}

bool DosSystem::ReadLine(int handle, std::string& line) {
  File& file = Known(handle);
  if (file.device) return false;
  const uint16_t h = static_cast<uint16_t>(handle);
  return file.lines.Next(line, [&](std::string& pending) {
    display_.ShowBeforeSlowStep(true);
    char chunk[256];
    dos_guard_take_mark();
    const int32_t n = Guarded(dos::Read(h, chunk, sizeof chunk));
    if (n < 0) Fail(static_cast<uint16_t>(-n), file_place::kRead);
    pending.append(chunk, static_cast<size_t>(n));
    return n != 0;
  });
}

void DosSystem::Write(int handle, std::string_view bytes) {
  File& file = Known(handle);
  if (file.mode == FileMode::Input)
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kWrite);
  display_.ShowBeforeSlowStep();
  const uint16_t h = static_cast<uint16_t>(handle);
  dos_guard_take_mark();
  while (!bytes.empty()) {
    const uint16_t part =
        static_cast<uint16_t>(bytes.size() > kLargestRead ? kLargestRead : bytes.size());
    const int32_t n = Guarded(dos::Write(h, bytes.data(), part));
    if (n < 0) Fail(static_cast<uint16_t>(-n), file_place::kWrite, file.device);
    // DOS before version 4 reports a full disk as a short count.
    if (n < part)
      runtime_.Fail(file.device ? failure::kDeviceTimeout : failure::kDiskFull, kMainModule,
                    file_place::kWrite);
    bytes.remove_prefix(part);
  }
}

void DosSystem::Close(int handle) {
  if (handle < 0 || handle >= kMaxHandles || !files_[handle].open) return;
  // Closing what was only read is quick; a close that ends writing is where DOS flushes.
  if (files_[handle].mode == FileMode::Output || files_[handle].mode == FileMode::Append)
    display_.ShowBeforeSlowStep();
  const bool device = files_[handle].device;
  files_[handle] = File{};
  dos_guard_take_mark();
  const int32_t result = Guarded(dos::Close(static_cast<uint16_t>(handle)));
  if (result < 0) Fail(static_cast<uint16_t>(-result), file_place::kClose, device);
}

void DosSystem::CloseAll() {
  for (int h = 0; h < kMaxHandles; ++h) {
    if (!files_[h].open) continue;
    files_[h] = File{};
    dos::Close(static_cast<uint16_t>(h));
  }
}

}  // namespace kivo
