// Memory outside the 64 KiB data segment, reached through FS or GS with a segment override.
// g++ has no named address spaces in C++, so each access is one instruction of inline
// assembly. Offsets are 16-bit by type: a real-mode access past FFFFh would fault on a 386.
#pragma once

#include <cstdint>

namespace kivo::far {

inline void LoadFs(uint16_t segment) {
  asm volatile("movw %0, %%fs" : : "r"(segment) : "memory");
}
inline void LoadGs(uint16_t segment) {
  asm volatile("movw %0, %%gs" : : "r"(segment) : "memory");
}

template <class T>
inline T PeekFs(uint16_t offset) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  T v;
  asm volatile("mov %%fs:(%1), %0" : "=q"(v) : "r"(static_cast<uint32_t>(offset)) : "memory");
  return v;
}

template <class T>
inline void PokeFs(uint16_t offset, T v) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  asm volatile("mov %0, %%fs:(%1)" : : "q"(v), "r"(static_cast<uint32_t>(offset)) : "memory");
}

template <class T>
inline T PeekGs(uint16_t offset) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  T v;
  asm volatile("mov %%gs:(%1), %0" : "=q"(v) : "r"(static_cast<uint32_t>(offset)) : "memory");
  return v;
}

template <class T>
inline void PokeGs(uint16_t offset, T v) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  asm volatile("mov %0, %%gs:(%1)" : : "q"(v), "r"(static_cast<uint32_t>(offset)) : "memory");
}

// Copies count words from the data segment to GS:offset (video memory).
// The code is assembled as .code16gcc, so the string instruction uses ESI, EDI and ECX.
inline void CopyWordsToGs(uint16_t offset, const void* source, uint16_t count) {
  uint32_t di = offset, cx = count;
  asm volatile("pushw %%es\n\tpushw %%gs\n\tpopw %%es\n\trep movsw\n\tpopw %%es"
               : "+D"(di), "+S"(source), "+c"(cx)
               :
               : "memory");
}

}  // namespace kivo::far
