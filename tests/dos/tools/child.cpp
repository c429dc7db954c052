// CHILD: stands in for the command interpreter (COMSPEC) in the tests. Writes the command
// tail it was given, between brackets, to CHILD.TXT, leaves the screen in the 40-column text
// mode (as a program run from the shell may) and ends with code 0.
#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/far_memory.h"

extern "C" int dos_main() {
  char text[132];
  kivo::far::LoadFs(dos_psp_segment);
  uint8_t length = kivo::far::PeekFs<uint8_t>(0x80);
  if (length > 126) length = 126;
  int n = 0;
  text[n++] = '[';
  for (uint8_t i = 0; i < length; ++i)
    text[n++] = static_cast<char>(kivo::far::PeekFs<uint8_t>(static_cast<uint16_t>(0x81 + i)));
  text[n++] = ']';
  const int32_t h = kivo::dos::Create("CHILD.TXT");
  if (h < 0) return 1;
  kivo::dos::Write(static_cast<uint16_t>(h), text, static_cast<uint16_t>(n));
  kivo::dos::Close(static_cast<uint16_t>(h));
  asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
               :
               : "a"(static_cast<uint16_t>(0x0001))
               : "bx", "cx", "dx", "memory", "cc");
  return 0;
}
