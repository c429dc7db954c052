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

// Of count words (at least one) from the data segment, copies to GS:offset (video memory)
// those from the first that differs from the word there to the last that differs; nothing
// when all are equal. The code is assembled as .code16gcc, so the string instructions use
// ESI, EDI and ECX. The backward compare starts at the last word and stops at the latest
// difference, at the first one at the least.
inline void CopyChangedWordsToGs(uint16_t offset, const void* source, uint16_t count) {
  uint32_t di = offset, cx = count;
  asm volatile(
      "pushw %%es\n\tpushw %%gs\n\tpopw %%es\n\t"
      "repe cmpsw\n\tje 1f\n\t"                             // all equal
      "subl $2, %%esi\n\tsubl $2, %%edi\n\tincl %%ecx\n\t"  // at the first difference
      "pushl %%esi\n\tpushl %%edi\n\t"
      "leal -2(%%esi,%%ecx,2), %%esi\n\tleal -2(%%edi,%%ecx,2), %%edi\n\t"
      "std\n\trepe cmpsw\n\tcld\n\tincl %%ecx\n\t"  // words up to the last difference
      "popl %%edi\n\tpopl %%esi\n\trep movsw\n"
      "1:\tpopw %%es"
      : "+D"(di), "+S"(source), "+c"(cx)
      :
      : "memory", "cc");
}

}  // namespace kivo::far
