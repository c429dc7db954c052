// The C++ library's ways of giving up, as the viewer image takes them. Linked into the viewer
// images and the probe that tests them, never into the tests that use the library's
// exceptions.
//
// Nothing in the viewer throws or catches: an exception from the library (memory exhausted, a
// length or index past what a string or vector can hold) could only end the run through the
// terminate handler. The library's default handler names the exception through the demangler
// and prints through stdio, and the library's throw helpers pull in its exception classes with
// their strings: together the largest part of the library in the image. Here each of them
// ends the run directly instead: the terminal is put back, one line on standard error says
// what happened, and the process aborts, so that its status and any core dump still tell the
// truth. Nothing below allocates, as the first of these faults is running out of memory.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "platform/host/host_terminal.h"

namespace {

void WriteText(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t done = write(STDERR_FILENO, text, left);
    if (done <= 0) return;
    text += done;
    left -= static_cast<size_t>(done);
  }
}

// The texts are those of the DOS build's runtime (dos/runtime_support.cpp).
[[noreturn]] void GiveUp(const char* text) {
  kivo::RestoreTerminalForFault();
  WriteText(text);
  WriteText("\n");
  std::abort();
}

}  // namespace

// The global allocation functions: the library's own would throw std::bad_alloc.
void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) GiveUp("Out of memory");
  return p;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

// The throw helpers the library's compiled parts and inline code call.
namespace std {
void __throw_bad_alloc() {
  GiveUp("Out of memory");
}
void __throw_bad_array_new_length() {
  GiveUp("Out of memory");
}
void __throw_length_error(const char*) {
  GiveUp("Out of string space");
}
void __throw_out_of_range(const char*) {
  GiveUp("Subscript out of range");
}
void __throw_out_of_range_fmt(const char*, ...) {
  GiveUp("Subscript out of range");
}
void __throw_logic_error(const char*) {
  GiveUp("Illegal function call");
}
void __throw_invalid_argument(const char*) {
  GiveUp("Illegal function call");
}
void __throw_bad_function_call() {
  GiveUp("Illegal function call");
}
}  // namespace std

// The library's default terminate handler, which the library installs from the start.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  GiveUp("Abnormal program termination");
}
}  // namespace __gnu_cxx
