// Where the load image ends and how the tail blocks behind it chain together. Every read goes
// through the caller's ByteReader; a short read or an impossible header gives nullopt, never a
// guess.
#include "document/tail.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kivo {

namespace {

constexpr int64_t kInt64Max = INT64_MAX;

uint64_t ReadUnsignedLE(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

bool ReadExactly(const ByteReader& read, int64_t offset, char* buffer, int64_t count) {
  return read(offset, buffer, count) == count;
}

// The end of the furthest byte range seen so far; ranges that overflow mark the file as bad.
struct Extent {
  uint64_t end = 0;
  bool bad = false;
  void Cover(uint64_t offset, uint64_t size) {
    if (size == 0) return;
    if (offset > static_cast<uint64_t>(kInt64Max) ||
        size > static_cast<uint64_t>(kInt64Max) - offset) {
      bad = true;
      return;
    }
    if (offset + size > end) end = offset + size;
  }
};

// Whether a table of count entries of size bytes stays within the int64_t range; checked by
// multiplying, since a 16-bit program has no 64-bit division.
bool TableFits(uint64_t count, uint64_t size) {
  uint64_t bytes = 0;
  return !__builtin_mul_overflow(count, size, &bytes) && bytes <= static_cast<uint64_t>(kInt64Max);
}

// The field positions of one ELF class. Offsets within the file header, a section header and
// a program header; widths of addresses and offsets are `word` bytes.
struct ElfLayout {
  int word;
  int headerSize;
  int phoff, shoff, phentsize, phnum, shentsize, shnum;
  int shType, shOffset, shSize, shInfo, shMinSize;
  int phOffset, phFilesz, phMinSize;
};

constexpr ElfLayout kElf64 = {8, 64, 0x20, 0x28, 0x36, 0x38, 0x3A, 0x3C,
                              4, 24, 32,   44,   64,   8,    32,   56};
constexpr ElfLayout kElf32 = {4, 52, 0x1C, 0x20, 0x2A, 0x2C, 0x2E, 0x30,
                              4, 16, 20,   28,   40,   4,    16,   32};

constexpr uint32_t kShtNobits = 8;
constexpr uint16_t kPnXnum = 0xFFFF;

// ELF: the end of the file's own content, the furthest of the file header, the section header
// table, the program header table, every section's bytes and every segment's file bytes.
std::optional<int64_t> ElfImageLength(const ByteReader& read, const ElfLayout& f) {
  char header[64];
  if (!ReadExactly(read, 0, header, f.headerSize)) return std::nullopt;
  const uint64_t phoff = ReadUnsignedLE(header + f.phoff, f.word);
  const uint64_t shoff = ReadUnsignedLE(header + f.shoff, f.word);
  const uint64_t phentsize = ReadUnsignedLE(header + f.phentsize, 2);
  const uint64_t shentsize = ReadUnsignedLE(header + f.shentsize, 2);
  uint64_t phnum = ReadUnsignedLE(header + f.phnum, 2);
  uint64_t shnum = ReadUnsignedLE(header + f.shnum, 2);

  char entry[64];
  if (shoff != 0) {
    if (shentsize < static_cast<uint64_t>(f.shMinSize)) return std::nullopt;
    // Extended numbering: section header 0 holds the real counts when the fields overflow.
    if (shnum == 0 || phnum == kPnXnum) {
      if (shoff > static_cast<uint64_t>(kInt64Max)) return std::nullopt;
      if (!ReadExactly(read, static_cast<int64_t>(shoff), entry, f.shMinSize)) {
        return std::nullopt;
      }
      if (shnum == 0) shnum = ReadUnsignedLE(entry + f.shSize, f.word);
      if (phnum == kPnXnum) phnum = ReadUnsignedLE(entry + f.shInfo, 4);
    }
  } else {
    shnum = 0;
  }
  if (phoff == 0) phnum = 0;
  if (phnum != 0 && phentsize < static_cast<uint64_t>(f.phMinSize)) return std::nullopt;

  Extent extent;
  extent.Cover(0, static_cast<uint64_t>(f.headerSize));
  if (!TableFits(shnum, shentsize) || !TableFits(phnum, phentsize)) return std::nullopt;
  extent.Cover(shoff, shnum * shentsize);
  extent.Cover(phoff, phnum * phentsize);
  if (extent.bad) return std::nullopt;

  // Every table entry lies inside the extent checked above, so its offset fits in int64_t.
  // The tables are read a few kilobytes at a time rather than entry by entry. Each entry
  // names bytes by its offset and size fields; with typeAt >= 0, entries of type SHT_NOBITS
  // name none.
  auto coverTable = [&](uint64_t offset, uint64_t count, uint64_t size, int needed, int typeAt,
                        int offsetAt, int sizeAt) {
    if (count == 0) return true;
    // Entry sizes are 16-bit fields, so a read's entries and bytes fit in 32 bits.
    const auto entrySize = static_cast<uint32_t>(size);
    const uint32_t perRead = std::max<uint32_t>(1, 8192u / entrySize);
    std::string buffer;
    for (uint64_t first = 0; first < count; first += perRead) {
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(perRead, count - first));
      buffer.resize((n - 1) * entrySize + static_cast<uint32_t>(needed));
      const auto at = static_cast<int64_t>(offset + first * size);
      if (!ReadExactly(read, at, buffer.data(), static_cast<int64_t>(buffer.size()))) return false;
      for (uint32_t i = 0; i < n; ++i) {
        const char* record = buffer.data() + i * entrySize;
        if (typeAt >= 0 && ReadUnsignedLE(record + typeAt, 4) == kShtNobits) continue;
        extent.Cover(ReadUnsignedLE(record + offsetAt, f.word),
                     ReadUnsignedLE(record + sizeAt, f.word));
      }
    }
    return true;
  };
  if (!coverTable(shoff, shnum, shentsize, f.shMinSize, f.shType, f.shOffset, f.shSize) ||
      !coverTable(phoff, phnum, phentsize, f.phMinSize, -1, f.phOffset, f.phFilesz)) {
    return std::nullopt;
  }
  if (extent.bad) return std::nullopt;
  return static_cast<int64_t>(extent.end);
}

}  // namespace

int32_t MzImageLength(uint16_t lastPageBytes, uint16_t pageCount) {
  const int32_t pages = pageCount;
  if (lastPageBytes == 0) return pages * 512;
  return (pages - 1) * 512 + lastPageBytes;
}

std::optional<ImageInfo> FindImageLength(const ByteReader& read) {
  char magic[6];
  const int64_t got = read(0, magic, 6);
  if (got >= 6 && std::memcmp(magic,
                              "\x7f"
                              "ELF",
                              4) == 0) {
    // e_ident: class 1 is 32-bit, 2 is 64-bit; data 1 is little-endian.
    if (magic[5] != 1) return std::nullopt;
    const ElfLayout* layout = magic[4] == 2 ? &kElf64 : magic[4] == 1 ? &kElf32 : nullptr;
    if (layout == nullptr) return std::nullopt;
    const auto length = ElfImageLength(read, *layout);
    if (!length) return std::nullopt;
    return ImageInfo{ImageKind::Elf, *length};
  }
  if (got >= 6 && (std::memcmp(magic, "MZ", 2) == 0 || std::memcmp(magic, "ZM", 2) == 0)) {
    const auto lastPageBytes = static_cast<uint16_t>(ReadUnsignedLE(magic + 2, 2));
    const auto pageCount = static_cast<uint16_t>(ReadUnsignedLE(magic + 4, 2));
    const int32_t length = MzImageLength(lastPageBytes, pageCount);
    // pageCount 0 puts the end before the header: no image at all.
    if (length < 6) return std::nullopt;
    return ImageInfo{ImageKind::Mz, length};
  }
  return std::nullopt;
}

std::optional<int64_t> WalkToBlock(const ByteReader& read, int64_t imageLength, int k) {
  if (k < 1 || imageLength < 0) return std::nullopt;
  int64_t offset = imageLength;
  for (int i = 1; i < k; ++i) {
    char bytes[4];
    if (!ReadExactly(read, offset, bytes, 4)) return std::nullopt;
    const int32_t length = ReadInt32LE(bytes);
    // A block length counts its own four bytes; less would stall or run backwards.
    if (length < 4) return std::nullopt;
    offset += length;
  }
  return offset;
}

void AppendInt32LE(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void AppendInt16LE(std::string& out, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  out.push_back(static_cast<char>(u & 0xFF));
  out.push_back(static_cast<char>(u >> 8));
}

}  // namespace kivo
