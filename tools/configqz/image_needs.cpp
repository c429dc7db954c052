// Reads a viewer image's needs from its ELF program headers: PT_INTERP, the dynamic section's
// DT_NEEDED names and version needs (DT_VERNEED), and the GNU ABI note. Every offset is checked
// against the file; what does not fit is skipped, so a damaged header shows as "unknown".
#include "configqz/image_needs.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace configqz {

namespace {

// Little-endian fields of one ELF class; an offset outside the bytes reads as nothing.
class ElfFields {
 public:
  explicit ElfFields(const std::string& bytes) : bytes_(bytes) {
    // Byte 4 of an ELF file is its class: 2 means ELF64, anything else is read here as ELF32.
    wide_ = bytes.size() > 4 && bytes[4] == 2;
  }
  bool Wide() const { return wide_; }
  std::optional<uint64_t> Read(uint64_t offset, size_t size) const {
    // Comparing size with what is left after offset, instead of adding the two, keeps a huge
    // offset from a damaged header from wrapping round and passing.
    if (offset > bytes_.size() || size > bytes_.size() - offset) return std::nullopt;
    uint64_t value = 0;
    // Runs from the last byte to the first, so the bytes 34 12 give 0x12 and then 0x1234.
    for (size_t i = size; i-- > 0;)
      value = value << 8 | static_cast<uint8_t>(bytes_[static_cast<size_t>(offset) + i]);
    return value;
  }
  // A word of the class: 8 bytes in ELF64, 4 in ELF32.
  std::optional<uint64_t> Word(uint64_t offset) const { return Read(offset, wide_ ? 8 : 4); }
  // Stops at the first NUL or at the end of the file, so a name that is not terminated stays
  // within the bytes.
  std::string String(uint64_t offset) const {
    if (offset >= bytes_.size()) return "";
    const char* start = bytes_.data() + offset;
    return std::string(start, strnlen(start, bytes_.size() - static_cast<size_t>(offset)));
  }

 private:
  // A reference, not a copy: the string must outlive this object.
  const std::string& bytes_;
  bool wide_ = false;
};

// The program header fields used here; size is the length in the file, not in memory.
struct Segment {
  uint32_t type = 0;
  uint64_t offset = 0, address = 0, size = 0;
};

// Program header types: PT_LOAD, PT_DYNAMIC, PT_INTERP and PT_NOTE.
constexpr uint32_t kLoad = 1, kDynamic = 2, kInterp = 3, kNote = 4;
// Dynamic section tags. The string and version tables are given as loaded addresses, which
// FileOffset has to translate before they can be read.
constexpr uint64_t kNeeded = 1, kStrtab = 5, kVerneed = 0x6ffffffe, kVerneedNum = 0x6fffffff;

// Collects the whole program header table, because ReadDynamic later looks addresses up in all of
// it. A header that cannot be read becomes a segment of type 0, which every user here passes over.
std::vector<Segment> Segments(const ElfFields& f) {
  std::vector<Segment> list;
  const uint64_t phoff = f.Word(f.Wide() ? 0x20 : 0x1C).value_or(0);
  const uint64_t entry = f.Read(f.Wide() ? 0x36 : 0x2A, 2).value_or(0);
  const uint64_t count = f.Read(f.Wide() ? 0x38 : 0x2C, 2).value_or(0);
  for (uint64_t i = 0; phoff != 0 && i < count; ++i) {
    const uint64_t at = phoff + i * entry;
    Segment s;
    s.type = static_cast<uint32_t>(f.Read(at, 4).value_or(0));
    // The field positions differ by class not only through word size: ELF64 puts the flags
    // straight after the type, ELF32 puts them near the end.
    s.offset = f.Word(at + (f.Wide() ? 8 : 4)).value_or(0);
    s.address = f.Word(at + (f.Wide() ? 16 : 8)).value_or(0);
    s.size = f.Word(at + (f.Wide() ? 32 : 16)).value_or(0);
    list.push_back(s);
  }
  return list;
}

// The file offset of a loaded address, through the PT_LOAD segment that holds it.
std::optional<uint64_t> FileOffset(const std::vector<Segment>& segments, uint64_t address) {
  for (const Segment& s : segments) {
    // Subtracting first avoids overflow in address + size. With a segment at address 0x1000,
    // offset 0x200 and size 0x500, address 0x1010 gives file offset 0x210.
    if (s.type == kLoad && address >= s.address && address - s.address < s.size)
      return s.offset + (address - s.address);
  }
  return std::nullopt;
}

// "2.34" > "2.4": compared number by number.
bool NewerVersion(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // A version that has run out of parts counts as 0, so "2.4" and "2.4.0" are equal and an empty
    // string is older than "2.34".
    unsigned long x = 0, y = 0;
    while (i < a.size() && a[i] != '.') x = x * 10 + static_cast<unsigned long>(a[i++] - '0');
    while (j < b.size() && b[j] != '.') y = y * 10 + static_cast<unsigned long>(b[j++] - '0');
    if (x != y) return x > y;
    ++i;
    ++j;
  }
  return false;
}

// NewerVersion subtracts '0' from each character without checking it, so only strings that pass
// here may reach it.
bool Digits(const std::string& version) {
  if (version.empty()) return false;
  for (char c : version)
    if ((c < '0' || c > '9') && c != '.') return false;
  return true;
}

// Works in two passes: the entries are gathered first, since names are offsets into a string table
// whose own entry may come after them.
void ReadDynamic(const ElfFields& f, const std::vector<Segment>& segments, const Segment& dynamic,
                 ImageNeeds& needs) {
  const uint64_t entrySize = f.Wide() ? 16 : 8;
  std::vector<uint64_t> neededNames;
  uint64_t strtab = 0, verneed = 0, verneedCount = 0;
  for (uint64_t at = dynamic.offset; at + entrySize <= dynamic.offset + dynamic.size;
       at += entrySize) {
    const uint64_t tag = f.Word(at).value_or(0);
    const uint64_t value = f.Word(at + entrySize / 2).value_or(0);
    // Tag 0 ends the section. An entry past the end of the file also reads as 0, so a wrong size
    // stops here too.
    if (tag == 0) break;
    if (tag == kNeeded) neededNames.push_back(value);
    if (tag == kStrtab) strtab = value;
    if (tag == kVerneed) verneed = value;
    if (tag == kVerneedNum) verneedCount = value;
  }
  const auto strings = FileOffset(segments, strtab);
  if (!strings) return;
  for (uint64_t name : neededNames) needs.libraries.push_back(f.String(*strings + name));
  auto file = FileOffset(segments, verneed);
  // Each Verneed names a library and chains its Vernaux entries, one per version asked for.
  for (uint64_t n = 0; file && n < verneedCount && n < 256; ++n) {
    // The count is at byte 2 of a Verneed, the distance to its first Vernaux at byte 8 and to the
    // next Verneed at byte 12. Distances start at the record itself, and 0 ends the chain; the
    // limits of 256 bound the walk when a damaged file gives a huge count.
    const uint64_t count = f.Read(*file + 2, 2).value_or(0);
    uint64_t aux = *file + f.Read(*file + 8, 4).value_or(0);
    for (uint64_t k = 0; k < count && k < 256; ++k) {
      const std::string version = f.String(*strings + f.Read(aux + 8, 4).value_or(0));
      const std::string number = version.rfind("GLIBC_", 0) == 0 ? version.substr(6) : "";
      // Names such as GLIBC_PRIVATE leave a number that is not all digits and dots and are passed
      // over; other libraries' versions leave an empty one.
      if (Digits(number) && NewerVersion(number, needs.newestGlibc)) needs.newestGlibc = number;
      const uint64_t next = f.Read(aux + 12, 4).value_or(0);
      if (next == 0) break;
      aux += next;
    }
    const uint64_t next = f.Read(*file + 12, 4).value_or(0);
    if (next == 0) break;
    *file += next;
  }
}

// NT_GNU_ABI_TAG in a note segment: OS 0 (Linux) and the oldest kernel as three numbers.
void ReadAbiNote(const ElfFields& f, const Segment& note, ImageNeeds& needs) {
  // A note starts with three 4-byte fields, so fewer than 12 remaining bytes cannot hold another.
  for (uint64_t at = note.offset; at + 12 <= note.offset + note.size;) {
    const uint64_t nameSize = f.Read(at, 4).value_or(0);
    const uint64_t descSize = f.Read(at + 4, 4).value_or(0);
    const uint64_t type = f.Read(at + 8, 4).value_or(0);
    // Name and description are each padded to a multiple of 4: a name of 5 bytes takes 8, one of 4
    // takes 4.
    const uint64_t desc = at + 12 + ((nameSize + 3) & ~uint64_t{3});
    // An operating system field that cannot be read falls back to 1, so it does not pass for
    // Linux.
    if (type == 1 && nameSize == 4 && f.String(at + 12) == "GNU" && descSize >= 16 &&
        f.Read(desc, 4).value_or(1) == 0) {
      needs.oldestKernel = std::to_string(f.Read(desc + 4, 4).value_or(0)) + "." +
                           std::to_string(f.Read(desc + 8, 4).value_or(0)) + "." +
                           std::to_string(f.Read(desc + 12, 4).value_or(0));
      return;
    }
    at = desc + ((descSize + 3) & ~uint64_t{3});
  }
}

// Takes the ELF header's machine number; one without a name here is shown as the number itself.
std::string MachineName(uint64_t machine) {
  switch (machine) {
    case 3:
      return "i386";
    case 62:
      return "x86-64";
    case 183:
      return "AArch64";
    default:
      return "machine " + std::to_string(machine);
  }
}

}  // namespace

// An MZ image has none of the ELF structures, so it returns with dos set and the other fields
// empty.
ImageNeeds ReadImageNeeds(const Executable& exe) {
  ImageNeeds needs;
  if (exe.image.kind == kivo::ImageKind::Mz) {
    needs.dos = true;
    return needs;
  }
  const ElfFields f(exe.bytes);
  needs.machine = MachineName(f.Read(0x12, 2).value_or(0));
  const std::vector<Segment> segments = Segments(f);
  for (const Segment& s : segments) {
    if (s.type == kInterp) needs.interpreter = f.String(s.offset);
    if (s.type == kDynamic) ReadDynamic(f, segments, s, needs);
    // The first ABI note found is kept; later note segments are not searched.
    if (s.type == kNote && needs.oldestKernel.empty()) ReadAbiNote(f, s, needs);
  }
  return needs;
}

std::string DescribeImageNeeds(const ImageNeeds& needs) {
  if (needs.dos) return "DOS: a real-mode MZ program for DOS on a 386 or later";
  const std::string kernel =
      "Linux" + (needs.oldestKernel.empty() ? "" : " " + needs.oldestKernel + " or later");
  // Portable images have no libraries to list, so the line ends here. The DOS case has to be
  // handled earlier, as Portable is false for it too.
  if (needs.Portable()) {
    return "portable: static, needs no shared library; runs on " + kernel + " on " + needs.machine;
  }
  std::string line = "shared: needs";
  std::string sep = " ";
  if (!needs.interpreter.empty()) {
    line += sep + needs.interpreter;
    sep = ", ";
  }
  for (const std::string& library : needs.libraries) {
    line += sep + library;
    // The glibc version is attached to the C library's own entry, so it is left out when no
    // library name starts with libc.so.
    if (library.rfind("libc.so", 0) == 0 && !needs.newestGlibc.empty())
      line += " (glibc " + needs.newestGlibc + " or later)";
    sep = ", ";
  }
  return line + "; runs on " + kernel + " on " + needs.machine + " with these installed";
}

}  // namespace configqz
