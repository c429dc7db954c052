// The executable tail: where the load image ends (MZ header or ELF content) and the chain of
// tail blocks behind it. Shared by the viewer and configqz.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kivo {

// Reads up to count bytes at a 0-based offset; returns how many arrived.
using ByteReader = std::function<int64_t(int64_t offset, char* buffer, int64_t count)>;

enum class ImageKind { Mz, Elf, Unknown };

struct ImageInfo {
  ImageKind kind = ImageKind::Unknown;
  int64_t imageLength = 0;  // offset of the first tail byte
};

// MZ: (pageCount - 1) x 512 + lastPageBytes, or pageCount x 512 when lastPageBytes is 0.
int32_t MzImageLength(uint16_t lastPageBytes, uint16_t pageCount);

// The load image's length by the file's own header. An MZ file ("MZ" or "ZM") uses the page
// rule; a little-endian ELF32 or ELF64 image ends at the furthest of its file header, section
// headers, program headers, section contents (SHT_NOBITS has none) and segment file bytes.
// nullopt when the header cannot be read (too short) or names no known layout.
std::optional<ImageInfo> FindImageLength(const ByteReader& read);

// Offset of tail block k (from 1), reading each skipped block's 4-byte length. nullopt when
// a length cannot be read in full or is below 4 (a length counts its own four bytes).
std::optional<int64_t> WalkToBlock(const ByteReader& read, int64_t imageLength, int k);

// Tail block 2 of a file viewer, which carries no document: a block of its length alone.
// No document block is that short (its header and table take at least 18 bytes).
constexpr int32_t kNoDocumentBlockLength = 4;

// Little-endian numbers, in the width they have: the line table is read through these, one
// entry at a time.
inline int32_t ReadInt32LE(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}
inline int16_t ReadInt16LE(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int16_t>(b[0] | b[1] << 8);
}
void AppendInt32LE(std::string& out, int32_t v);
void AppendInt16LE(std::string& out, int16_t v);

}  // namespace kivo
