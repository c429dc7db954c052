// The near heap behind new and delete: first fit over the part of the data segment between
// .bss and the stack (the linker gives its ends), with neighbouring free blocks joined as
// the walk passes them. Every block starts with a 4-byte header; sizes are multiples of 4.
#include "platform/dos/near_heap.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/dos/dos_calls.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

namespace kivo {

namespace {

struct Block {
  uint16_t size;  // bytes, header included
  uint16_t used;
};

bool ready = false;

uint32_t HeapBytes() {
  return static_cast<uint32_t>(__heap_end - __heap_start) & ~3u;
}

Block* At(uint32_t offset) {
  return reinterpret_cast<Block*>(__heap_start + offset);
}

void Start() {
  // One free block of at most FFFCh bytes covers the heap (it is always smaller than that).
  *At(0) = Block{static_cast<uint16_t>(HeapBytes()), 0};
  ready = true;
}

// Joins the free blocks that follow the free block at offset into it.
void Join(uint32_t offset) {
  Block* b = At(offset);
  const uint32_t end = HeapBytes();
  while (offset + b->size < end && At(offset + b->size)->used == 0)
    b->size = static_cast<uint16_t>(b->size + At(offset + b->size)->size);
}

void* Allocate(size_t n) {
  if (!ready) Start();
  const uint32_t end = HeapBytes();
  if (n >= end) return nullptr;
  const uint32_t need = (static_cast<uint32_t>(n) + sizeof(Block) + 3) & ~3u;
  for (uint32_t offset = 0; offset < end; offset += At(offset)->size) {
    Block* b = At(offset);
    if (b->used != 0) continue;
    Join(offset);
    if (b->size < need) continue;
    if (b->size - need >= 8) {
      *At(offset + need) = Block{static_cast<uint16_t>(b->size - need), 0};
      b->size = static_cast<uint16_t>(need);
    }
    b->used = 1;
    return b + 1;
  }
  return nullptr;
}

}  // namespace

uint32_t LargestFreeBlock() {
  if (!ready) Start();
  uint32_t largest = 0;
  const uint32_t end = HeapBytes();
  for (uint32_t offset = 0; offset < end; offset += At(offset)->size) {
    if (At(offset)->used != 0) continue;
    Join(offset);
    const uint32_t bytes = At(offset)->size - sizeof(Block);
    if (bytes > largest) largest = bytes;
  }
  return largest;
}

}  // namespace kivo

// Memory that ran out ends the run at the place of the call.
void* operator new(size_t n) {
  if (void* p = kivo::Allocate(n)) return p;
  dos_support_failure(
      "Out of memory",
      static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0))));
}
void* operator new[](size_t n) {
  return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return kivo::Allocate(n);
}
void operator delete(void* p) noexcept {
  if (p != nullptr) (static_cast<kivo::Block*>(p) - 1)->used = 0;
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
  operator delete(p);
}
