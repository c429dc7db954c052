// DOSPROBE: the DOS platform's services called one by one, for the DOSBox tests.
//   DOSPROBE             each guarded service and file service on the fixture files, one
//                        "name=result" line each on standard output; ends with SetExitCode
//                        (300), so the exit code is 44
//   DOSPROBE CWD         the current directory of the current drive
//   DOSPROBE VECTORS     the vectors of interrupts 1Bh, 21h, 23h, 24h and 33h as the programs
//                        before left them: a line "<number in decimal>=<segment and offset
//                        in hex>" each
//   DOSPROBE FLOPPY      the guarded services on drive A:
//   DOSPROBE ROWS n      the text screen of n rows (25, 43 or 50) as DOS's MODE makes it: the
//                        scan lines (350 for 43, 400 for 25 and 50 on a VGA), mode 3, and for
//                        43 and 50 the built-in 8-by-8 font
//   DOSPROBE FONT        "rows=<rows> height=<character height> scan=<CRTC maximum scan line>
//                        glyphs=<sum of the character generator's bytes>", in decimal: what a
//                        program leaves of the screen's geometry and character set
//   DOSPROBE NAME i      case i of the name table (tests/support/dos_name_table.h): one line
//                        "<FileExists> <DirectoryExists> <GetCurrentDirectory>|<output>",
//                        output "" when the name opens for output and takes "x", else the
//                        failure text, "-" for a case that opens nothing
//   DOSPROBE OPEN name   opens name for reading: the run-time failure line when DOS refuses
//   DOSPROBE WRITEINPUT  writes to a file opened for input: a run-time failure
// Expects on C: DATA.TXT ("one" CR LF "two" LF "three" CR "four" Ctrl-Z "junk"), APPEND.TXT
// ("abc" and Ctrl-Zs) and a directory SUB.
#include <string>
#include <string_view>

#include "../../support/dos_name_table.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_display.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/far_memory.h"

namespace kivo {
namespace {

void WriteOut(std::string_view text) {
  dos::Write(1, text.data(), static_cast<uint16_t>(text.size()));
}

// Ends a name case: a file service's failure text on standard output, then the end.
class NameRuntime : public Runtime {
 public:
  [[noreturn]] void Fail(std::string_view text, std::string_view, uint16_t) override {
    WriteOut(text);
    EndProgram();
  }
  [[noreturn]] void EndProgram() override {
    WriteOut("\r\n");
    dos_guard_restore();
    dos::Terminate(0);
  }
};

class Probe {
 public:
  Probe() : runtime_(display_), dos_(runtime_, display_) {
    display_.Attach(&video_);
    runtime_.SetDos(&dos_);
  }

  int Run() {
    const std::string tail = dos_.CommandTail();
    const size_t start = tail.find_first_not_of(' ');
    const std::string args = start == std::string::npos ? "" : tail.substr(start);
    // What the programs before left, untouched by the probe's own handlers and display.
    if (args.compare(0, 5, "ROWS ") == 0 || args == "FONT" || args == "VECTORS") {
      if (args == "FONT") {
        Font();
      } else if (args == "VECTORS") {
        Vectors();
      } else {
        SetRows(args.substr(5));
      }
      dos::Terminate(0);
    }
    dos_guard_install();  // as the viewer's machine does
    if (args.compare(0, 5, "NAME ") == 0) NameCase(args.substr(5));
    display_.Start();
    if (args == "CWD") {
      Line("cwd", dos_.GetCurrentDirectory(""));
    } else if (args == "FLOPPY") {
      Truth("FileExists A:\\X.TXT", dos_.FileExists("A:\\X.TXT"));
      Truth("DirectoryExists A:", dos_.DirectoryExists("A:"));
      Truth("DirectoryExists A:\\SUB", dos_.DirectoryExists("A:\\SUB"));
      Line("GetCurrentDirectory A", dos_.GetCurrentDirectory("A"));
      Line("GetCurrentDrive", dos_.GetCurrentDrive());
    } else if (args.compare(0, 5, "OPEN ") == 0) {
      dos_.Open(args.substr(5), FileMode::Binary);
      Line("opened", args.substr(5));
    } else if (args == "WRITEINPUT") {
      dos_.Write(dos_.Open("DATA.TXT", FileMode::Input), "x");
    } else {
      Services();
      dos_.SetExitCode(300);
    }
    runtime_.EndProgram();
    __builtin_unreachable();  // g++ does not carry [[noreturn]] through the virtual call
  }

 private:
  void Line(std::string_view name, std::string_view value) {
    std::string line(name);
    line += '=';
    line += value;
    line += "\r\n";
    dos::Write(1, line.data(), static_cast<uint16_t>(line.size()));
  }
  void Truth(std::string_view name, bool value) { Line(name, value ? "-1" : "0"); }

  std::string Number(int32_t n) {
    std::string digits;
    const bool negative = n < 0;
    uint32_t u = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    do {
      digits.insert(digits.begin(), static_cast<char>('0' + u % 10));
      u /= 10;
    } while (u != 0);
    return negative ? "-" + digits : digits;
  }

  [[noreturn]] void NameCase(const std::string& number) {
    size_t i = 0;
    for (char c : number) i = i * 10 + static_cast<size_t>(c - '0');
    const names::NameCase& c = names::kNameCases[i];
    NameRuntime runtime;
    DosSystem dos(runtime, display_);
    WriteOut(std::string(dos.FileExists(c.name) ? "-1 " : "0 ") +
             (dos.DirectoryExists(c.name) ? "-1 " : "0 ") + dos.GetCurrentDirectory(c.name) + "|");
    if (c.output == nullptr) {
      WriteOut("-");
    } else {
      const int file = dos.Open(c.name, FileMode::Output);
      dos.Write(file, "x");
      dos.Close(file);
    }
    runtime.EndProgram();
  }

  void Vectors() {
    for (uint8_t n : {0x1B, 0x21, 0x23, 0x24, 0x33}) {
      far::LoadFs(0);
      const uint32_t v = far::PeekFs<uint32_t>(static_cast<uint16_t>(n * 4));
      std::string hex;
      for (int shift = 28; shift >= 0; shift -= 4) hex += "0123456789ABCDEF"[(v >> shift) & 15];
      Line(Number(n), hex);
    }
  }

  static void Bios(uint16_t ax, uint16_t bx = 0) {
    asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
                 : "+a"(ax), "+b"(bx)
                 :
                 : "cx", "dx", "memory", "cc");
  }

  static bool Vga() {
    uint16_t ax = 0x1A00, bx = 0;
    asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp" : "+a"(ax), "+b"(bx) : : "memory", "cc");
    return static_cast<uint8_t>(ax) == 0x1A;
  }

  void SetRows(const std::string& rows) {
    if (Vga()) Bios(rows == "43" ? 0x1201 : 0x1202, 0x30);  // 350 or 400 scan lines
    Bios(0x0003);
    if (rows != "25") Bios(0x1112);  // the 8-by-8 font: 43 rows at 350 lines, 50 at 400
  }

  static void Out(uint16_t port, uint8_t index, uint8_t value) {
    asm volatile("outw %%ax, %%dx" : : "a"(static_cast<uint16_t>(value << 8 | index)), "d"(port));
  }

  void Font() {
    far::LoadFs(0x40);
    const int rows = far::PeekFs<uint8_t>(0x84) + 1;
    const int height = far::PeekFs<uint16_t>(0x85);
    uint16_t crtc = far::PeekFs<uint16_t>(0x63);
    uint8_t scan = 9;  // the CRTC's maximum scan line register
    asm volatile("outb %%al, %%dx\n\tincw %%dx\n\tinb %%dx, %%al" : "+a"(scan), "+d"(crtc));
    // The character generator is plane 2, 32 bytes a character: read at A000h with plane 2
    // selected and odd/even off, then the text mode's settings again.
    Out(0x3C4, 4, 0x07);
    Out(0x3CE, 4, 0x02);
    Out(0x3CE, 5, 0x00);
    Out(0x3CE, 6, 0x04);
    far::LoadFs(0xA000);
    uint32_t sum = 0;
    for (uint16_t i = 0; i < 256 * 32; ++i) sum += far::PeekFs<uint8_t>(i) * (i % 32 + 1u);
    Out(0x3C4, 4, 0x03);
    Out(0x3CE, 4, 0x00);
    Out(0x3CE, 5, 0x10);
    Out(0x3CE, 6, 0x0E);
    Line("rows", Number(rows) + " height=" + Number(height) + " scan=" + Number(scan & 31) +
                     " glyphs=" + Number(static_cast<int32_t>(sum)));
  }

  void Services() {
    for (std::string_view name : {"DATA.TXT", "c:\\data.txt", "SUB", "*.*", "", "NOPE.TXT",
                                  "\\NODIR\\DATA.TXT", "Q:\\DATA.TXT"})
      Truth("FileExists " + std::string(name), dos_.FileExists(name));
    Truth("FileExists DATA.TXT<NUL>X", dos_.FileExists(std::string_view("DATA.TXT\0X", 10)));
    Line("GetCurrentDrive", dos_.GetCurrentDrive());
    for (std::string_view drive : {"", "C", "c", "Q"})
      Line("GetCurrentDirectory " + std::string(drive), dos_.GetCurrentDirectory(drive));
    dos_.SetCurrentDrive("Q");
    Line("GetCurrentDrive after Q", dos_.GetCurrentDrive());
    for (std::string_view path :
         {"SUB", "C:\\SUB", "DATA.TXT", "\\", "C:", "c:\\", "Q:", "SUB\\", "S?B", "", "NOPE"})
      Truth("DirectoryExists " + std::string(path), dos_.DirectoryExists(path));
    int16_t major = 0, minor = 0;
    dos_.GetDosVersion(major, minor);
    Line("GetDosVersion", Number(major) + "." + Number(minor));
    Line("GetProgramPath", dos_.GetProgramPath());
    Line("CommandTail", dos_.CommandTail());

    int file = dos_.Open("DATA.TXT", FileMode::Input);
    std::string line;
    while (dos_.ReadLine(file, line)) Line("ReadLine", line);
    dos_.Close(file);

    file = dos_.Open("DATA.TXT", FileMode::Binary);
    Line("Length", Number(dos_.Length(file)));
    char bytes[8] = {};
    Line("ReadAt 6 3", std::string(bytes, static_cast<size_t>(dos_.ReadAt(file, 6, bytes, 3))));
    Line("ReadAt 20 8", Number(dos_.ReadAt(file, 20, bytes, 8)));  // 5 bytes left from 20
    Line("ReadAt 28 8", Number(dos_.ReadAt(file, 28, bytes, 8)));  // past the end
    dos_.Close(file);

    file = dos_.Open("APPEND.TXT", FileMode::Append);
    dos_.Write(file, "xyz");
    dos_.Close(file);
    file = dos_.Open("NEW.TXT", FileMode::Append);  // created
    dos_.Write(file, "new");
    dos_.Close(file);
    file = dos_.Open("OUT.BIN", FileMode::Output);
    dos_.Write(file, std::string(40000, 'o'));  // more than one DOS write
    dos_.Close(file);
    file = dos_.Open("OUT.BIN", FileMode::Binary);
    Line("Output length", Number(dos_.Length(file)));
    dos_.CloseAll();
    file = dos_.Open("NUL", FileMode::Output);
    dos_.Write(file, "nothing");
    dos_.Close(file);
    Line("done", "");
  }

  DosDisplay display_;
  VideoMemory video_;
  DosRuntime runtime_;
  DosSystem dos_;
};

}  // namespace
}  // namespace kivo

extern "C" int dos_main() {
  static kivo::Probe probe;
  return probe.Run();
}
