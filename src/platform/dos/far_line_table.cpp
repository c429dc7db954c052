// The line table's DOS block. Entry i lies at offset 4 i, below 64,004, so every offset is a
// 16-bit one; the short-end marks follow in the block's next 2,001 bytes, reached through a
// segment of their own (4,001 paragraphs on) so that their offsets are 16-bit too. FS is
// loaded on each access, since a child program or a driver may change it.
#include "platform/far_line_table.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/far_memory.h"

namespace kivo {

namespace {

constexpr int kEntries = 16001;
constexpr uint16_t kEntryParagraphs = (kEntries * 4 + 15) / 16;  // 4,001
constexpr int kMarkBytes = (kEntries + 7) / 8;
uint16_t tableSegment = 0;

uint16_t MarkSegment() {
  return static_cast<uint16_t>(tableSegment + kEntryParagraphs);
}

uint16_t Offset(int i) {
  return static_cast<uint16_t>(static_cast<unsigned>(i) * 4u);
}

}  // namespace

bool AllocateFarLineTable() {
  if (tableSegment == 0) tableSegment = dos::Allocate(kEntryParagraphs + (kMarkBytes + 15) / 16);
  return tableSegment != 0;
}

int32_t FarLineEntry(int i) {
  far::LoadFs(tableSegment);
  return far::PeekFs<int32_t>(Offset(i));
}

void SetFarLineEntry(int i, int32_t value) {
  far::LoadFs(tableSegment);
  far::PokeFs<int32_t>(Offset(i), value);
}

bool FarShortEnd(int i) {
  far::LoadFs(MarkSegment());
  return (far::PeekFs<uint8_t>(static_cast<uint16_t>(i >> 3)) >> (i & 7)) & 1;
}

void SetFarShortEnd(int i) {
  far::LoadFs(MarkSegment());
  const uint16_t at = static_cast<uint16_t>(i >> 3);
  far::PokeFs<uint8_t>(at, static_cast<uint8_t>(far::PeekFs<uint8_t>(at) | 1 << (i & 7)));
}

void ClearFarShortEnds() {
  far::LoadFs(MarkSegment());
  for (int i = 0; i < kMarkBytes; ++i) far::PokeFs<uint8_t>(static_cast<uint16_t>(i), 0);
}

// One string instruction over the entries, ES pointing at them meanwhile; then the marks.
void ClearFarLineTable() {
  uint32_t di = 0, cx = kEntries;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosl\n\tpopw %%es"
               : "+D"(di), "+c"(cx)
               : "r"(tableSegment), "a"(0)
               : "memory");
  ClearFarShortEnds();
}

}  // namespace kivo
