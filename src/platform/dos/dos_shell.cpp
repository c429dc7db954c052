// EXEC (int 21h function 4B00h). DOS 2 keeps no register across it, and the child may change
// the upper halves of 32-bit registers and FS and GS, so SS:ESP (kept in the code segment:
// CS is the one register that is right when EXEC returns), EBP, DS, FS and GS are saved
// around the call. The program's memory is what its header asked for, so the rest of
// conventional memory is free for the child.
#include "platform/dos/dos_shell.h"

#include <string>

#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/far_memory.h"

asm(".pushsection .text.dos_exec_saved,\"ax\",@progbits\n"
    ".balign 4\n"
    "dos_exec_saved_esp: .long 0\n"
    "dos_exec_saved_ss: .word 0\n"
    ".popsection");

namespace kivo {

namespace {

constexpr uint16_t kShellPlace = 0x0433;

// The value of COMSPEC in the environment block, "" when it is not set.
std::string Comspec() {
  far::LoadFs(dos_psp_segment);
  far::LoadFs(far::PeekFs<uint16_t>(0x2C));
  std::string entry;
  for (uint16_t i = 0; i < 0x8000;) {
    entry.clear();
    for (char c; (c = static_cast<char>(far::PeekFs<uint8_t>(i))) != 0 && i < 0x8000; ++i)
      entry += c;
    if (entry.empty()) break;
    if (entry.compare(0, 8, "COMSPEC=") == 0) return entry.substr(8);
    ++i;
  }
  return {};
}

// Runs program with an empty command tail; the child's exit code, or -(DOS error).
int32_t Exec(const char* program) {
  static char tail[2] = {0, '\r'};
  struct [[gnu::packed]] ParameterBlock {
    uint16_t environment, tailOffset, tailSegment, fcb1Offset, fcb1Segment, fcb2Offset, fcb2Segment;
  };
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  // Environment 0: the child gets a copy of this program's environment.
  const ParameterBlock block{0,
                             static_cast<uint16_t>(reinterpret_cast<uintptr_t>(tail)),
                             ds,
                             0x5C,
                             dos_psp_segment,
                             0x6C,
                             dos_psp_segment};
  uint16_t ax = dos::kExec;
  uintptr_t dx = reinterpret_cast<uintptr_t>(program);
  uintptr_t bx = reinterpret_cast<uintptr_t>(&block);
  bool cf;
  asm volatile(
      "pushl %%ebp\n\tpushw %%ds\n\tpushw %%fs\n\tpushw %%gs\n\t"
      "movl %%esp, %%cs:dos_exec_saved_esp\n\tmovw %%ss, %%cs:dos_exec_saved_ss\n\t"
      "int $0x21\n\t"
      "cli\n\tmovw %%cs:dos_exec_saved_ss, %%ss\n\tmovl %%cs:dos_exec_saved_esp, %%esp\n\tsti\n\t"
      "popw %%gs\n\tpopw %%fs\n\tpopw %%ds\n\tpopl %%ebp\n\t"
      "pushw %%ds\n\tpopw %%es\n\tcld"
      : "+a"(ax), "+d"(dx), "+b"(bx), "=@ccc"(cf)
      : "m"(block), "m"(tail)
      : "ecx", "esi", "edi", "memory");
  if (cf) return -static_cast<int32_t>(ax);
  ax = dos::kChildExitCode;
  asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
  return static_cast<uint8_t>(ax);
}

}  // namespace

void DosShell::Run() {
  display_.Show();
  std::string program = Comspec();
  if (program.empty()) program = "\\COMMAND.COM";
  display_.PointerOff();  // the shell's screen and Ctrl-Break are its own
  dos_guard_restore();
  const int32_t result = Exec(program.c_str());
  dos_guard_install();
  display_.PointerOn();
  display_.Reclaim(display_.Video().rows);  // the shell wrote on the screen
  if (result < 0)
    runtime_.Fail(DosFailureText(static_cast<uint16_t>(-result)), kMainModule, kShellPlace);
}

}  // namespace kivo
