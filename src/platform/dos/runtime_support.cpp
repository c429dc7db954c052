// What the compiler and the header-only parts of the C++ library call in a program without
// a C library: the mem* and str* functions, the C++ ABI hooks for static objects and pure
// virtual calls, and the hooks libstdc++ reaches instead of throwing. A hook that would have
// thrown ends the run as a run-time failure, at the place of the call that failed.
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_calls.h"

// The viewer's interrupt handlers, when the program has them, are given back before it ends.
extern "C" [[gnu::weak]] void dos_guard_restore();

void (*dos_failure_hook)(const char* text, uint16_t place) = nullptr;

void dos_support_failure(const char* text, uint16_t place) {
  if (dos_failure_hook != nullptr) dos_failure_hook(text, place);
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  kivo::dos::Write(2, text, n);
  kivo::dos::Write(2, "\r\n", 2);
  if (dos_guard_restore) dos_guard_restore();
  kivo::dos::Terminate(255);
}

// The code offset of the call that reached the function naming it (its return address).
#define KIVO_CALLER static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)))

extern "C" {

// The string instructions run on ES:EDI and DS:ESI; crt0 keeps ES = DS and the direction
// flag clear.
// Four bytes a step, then the rest: the screen's rows are copied so.
void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  size_t words = n >> 2;
  asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
               : "+D"(d), "+S"(src), "+c"(words)
               : "g"(n & 3)
               : "memory");
  return dst;
}

void* memset(void* dst, int c, size_t n) {
  void* d = dst;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  auto* s = static_cast<const unsigned char*>(src);
  if (d <= s || d >= s + n) return memcpy(dst, src, n);
  while (n-- != 0) d[n] = s[n];
  return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
  auto* p = static_cast<const unsigned char*>(a);
  auto* q = static_cast<const unsigned char*>(b);
  for (; n != 0; --n, ++p, ++q)
    if (*p != *q) return *p < *q ? -1 : 1;
  return 0;
}

void* memchr(const void* s, int c, size_t n) {
  auto* p = static_cast<const unsigned char*>(s);
  for (; n != 0; --n, ++p)
    if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
  return nullptr;
}

size_t strlen(const char* s) {
  const char* p = s;
  while (*p != 0) ++p;
  return static_cast<size_t>(p - s);
}

// Static objects register their destructors here. The program ends through int 21h/4Ch
// and has nothing to tear down, so the registrations are dropped.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) {
  return 0;
}

[[noreturn]] void __cxa_pure_virtual() {
  dos_support_failure("Pure virtual call", KIVO_CALLER);
}

[[noreturn]] void abort() {
  dos_support_failure("Abnormal program termination", KIVO_CALLER);
}

}  // extern "C"

// libstdc++ calls these where it would throw (declared in <bits/functexcept.h>).
namespace std {
[[noreturn]] void __throw_bad_alloc() {
  dos_support_failure("Out of memory", KIVO_CALLER);
}
[[noreturn]] void __throw_bad_array_new_length() {
  dos_support_failure("Out of memory", KIVO_CALLER);
}
[[noreturn]] void __throw_length_error(const char*) {
  dos_support_failure("Out of string space", KIVO_CALLER);
}
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
  dos_support_failure("Subscript out of range", KIVO_CALLER);
}
[[noreturn]] void __throw_out_of_range(const char*) {
  dos_support_failure("Subscript out of range", KIVO_CALLER);
}
[[noreturn]] void __throw_logic_error(const char*) {
  dos_support_failure("Illegal function call", KIVO_CALLER);
}
[[noreturn]] void __throw_bad_function_call() {
  dos_support_failure("Illegal function call", KIVO_CALLER);
}
[[noreturn]] void __throw_bad_optional_access() {
  dos_support_failure("Illegal function call", KIVO_CALLER);
}
}  // namespace std
