// The line table's DOS block. Entry i lies at offset 4 i, below 64,004, so every offset is a
// 16-bit one; FS is loaded on each access, since a child program or a driver may change it.
#include "platform/far_line_table.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/far_memory.h"

namespace kivo {

namespace {

constexpr int kEntries = 16001;
uint16_t tableSegment = 0;

uint16_t Offset(int i) {
  return static_cast<uint16_t>(static_cast<unsigned>(i) * 4u);
}

}  // namespace

bool AllocateFarLineTable() {
  if (tableSegment == 0) tableSegment = dos::Allocate((kEntries * 4 + 15) / 16);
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

// One string instruction over the block, ES pointing at it meanwhile.
void ClearFarLineTable() {
  uint32_t di = 0, cx = kEntries;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosl\n\tpopw %%es"
               : "+D"(di), "+c"(cx)
               : "r"(tableSegment), "a"(0)
               : "memory");
}

}  // namespace kivo
