// What the compiler and the header-only parts of the C++ library call in a program without
// a C library: the mem* and str* functions, the C++ ABI hooks for static objects and pure
// virtual calls, and the hooks libstdc++ reaches instead of throwing. A hook that would have
// thrown ends the run as a run-time failure would: a message and exit code 255.
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_calls.h"

namespace {

[[noreturn]] void Die(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  kivo::dos::Write(2, text, n);
  kivo::dos::Terminate(255);
}

}  // namespace

extern "C" {

// The string instructions run on ES:EDI and DS:ESI; crt0 keeps ES = DS and the direction
// flag clear.
void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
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
  Die("Pure virtual call\r\n");
}

[[noreturn]] void abort() {
  Die("Abnormal program termination\r\n");
}

}  // extern "C"

// libstdc++ calls these where it would throw (declared in <bits/functexcept.h>).
namespace std {
[[noreturn]] void __throw_bad_alloc() {
  Die("Out of memory\r\n");
}
[[noreturn]] void __throw_bad_array_new_length() {
  Die("Out of memory\r\n");
}
[[noreturn]] void __throw_length_error(const char*) {
  Die("Out of string space\r\n");
}
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
  Die("Subscript out of range\r\n");
}
[[noreturn]] void __throw_out_of_range(const char*) {
  Die("Subscript out of range\r\n");
}
[[noreturn]] void __throw_logic_error(const char*) {
  Die("Illegal function call\r\n");
}
[[noreturn]] void __throw_bad_function_call() {
  Die("Illegal function call\r\n");
}
[[noreturn]] void __throw_bad_optional_access() {
  Die("Illegal function call\r\n");
}
}  // namespace std
