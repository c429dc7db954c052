// A probe of the viewer image's C++ runtime (host_image_runtime.cpp, linked in as in the
// image): shows "READY" in program mode, and on the first key makes the C++ library give up
// the way its argument names.
//
//   image_fault_probe memory     an allocation that cannot be had
//   image_fault_probe length     a string longer than a string can be
//   image_fault_probe range      an index past a vector's end, through at()
//   image_fault_probe terminate  std::terminate
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/host/host_machine.h"

int main(int argc, char** argv) {
  kivo::HostMachine host(argc, argv);
  kivo::Machine& m = host.machine();
  const std::string_view mode = argc > 1 ? argv[1] : "";
  m.display.EnterViewer();
  kivo::SetColors(m, 7, 0);
  kivo::ClearScreen(m);
  kivo::WriteCells(m, "READY", 1, 1, 0x1F, 0, 1);
  m.mouse.Show();
  while (m.keyboard.ReadKey().empty()) {
  }
  // Sizes the compiler cannot see through.
  volatile size_t huge = SIZE_MAX / 4, past = 7;
  if (mode == "memory") {
    void* p = ::operator new(huge);
    std::printf("%p\n", p);
  } else if (mode == "length") {
    std::string text;
    text.reserve(text.max_size() + past);
  } else if (mode == "range") {
    std::vector<int> three(3);
    std::printf("%d\n", three.at(past));
  } else if (mode == "terminate") {
    std::terminate();
  }
  std::fprintf(stderr, "image_fault_probe: unknown mode\n");
  m.runtime.EndProgram();
}
