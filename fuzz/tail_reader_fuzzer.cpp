// Any file as the viewer's own executable: the logo block and the document block are read
// from it, and when the document loads it is drawn, scrolled, searched, marked, copied and
// printed, so that every use of the line table meets the crafted entries. A run-time failure
// or the lineCount refusal is a normal end; a crash, a hang, a read out of bounds or an
// arithmetic overflow is not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "document/attached_document.h"
#include "document/logo.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/scripted/scripted_machine.h"
#include "program/program.h"
#include "startup/startup.h"
#include "viewer/command_loop.h"
#include "viewer/draw_screen.h"
#include "viewer/ruler.h"

namespace {

constexpr char kProgramPath[] = "C:\\KIVO.EXE";
constexpr char kTitleSlot[] = "<1>=<<Fuzzed Document               >>";
constexpr char kDateSlot[] = "<2>=<<12/20/26 10:00>>";

// Scan codes of movement keys: Down, PgDn, End, Right, Ctrl-Right, Home, Up, PgUp.
constexpr uint8_t kMoves[] = {80, 81, 79, 77, 116, 71, 72, 73};

struct Run {
  kivo::ScriptedMachine sm{2};
  kivo::Program p{sm.machine};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  std::string bytes(reinterpret_cast<const char*>(data), size);

  // The logo on its own machine, so that a failing logo still lets the document be tried.
  {
    auto run = std::make_unique<Run>();
    run->sm.dos.AddFile(kProgramPath, bytes);
    run->sm.dos.SetProgramPath(kProgramPath);
    InitializeProgram(run->p);
    try {
      LoadLogo(run->p, "VOVOVID.ADD", 1, run->p.logoString);
    } catch (const ScriptedFailure&) {
    }
  }

  auto run = std::make_unique<Run>();
  ScriptedMachine& sm = run->sm;
  Program& p = run->p;
  sm.dos.AddFile(kProgramPath, bytes);
  sm.dos.SetProgramPath(kProgramPath);
  sm.keyboard.idleLimit = 1000;
  InitializeProgram(p);
  p.programName = "KIVO";
  BuildRulerTemplate(p);
  p.lineTable(0) = -1;
  try {
    if (!LoadDocumentBlock(p, kTitleSlot, kDateSlot)) return 0;
    p.view.topLine = 1;
    p.view.leftColumn = 1;
    SetColors(sm.machine, p.colors.textColors.fg, p.colors.textColors.bg);
    // The last bytes of the input pick the keys, so the fuzzer steers the view too.
    for (size_t k = 0; k < 6; ++k) {
      uint8_t pick = size > k ? data[size - 1 - k] : static_cast<uint8_t>(k);
      sm.keyboard.Extended(kMoves[pick % sizeof kMoves]);
    }
    // A search for a letter the input picks, again with F3; a marked range copied to a file,
    // the whole document appended to it, and the screen printed.
    uint8_t letter = size > 6 ? data[size - 7] : 0;
    sm.keyboard.Key("/").Key(std::string(1, static_cast<char>('A' + letter % 26))).Key("\r");
    sm.keyboard.Press(kKeyF3).Press(kKeyF3);
    sm.keyboard.Press(kKeyAltM).Press(kKeyPgDn).Press(kKeyAltB);
    sm.keyboard.Press(kKeyAltC).Key("m").Type("OUT.TXT\r");
    sm.keyboard.Press(kKeyAltC).Key("f").Type("OUT.TXT\r").Key("a");
    sm.keyboard.Press(kKeyAltP).Key("s");
    sm.keyboard.Key("\x1b");
    DrawScreen(p);
    CommandLoop(p);
  } catch (const ScriptedFailure&) {
  } catch (const ScriptedEnd&) {
  } catch (const ScriptExhausted&) {
  }
  return 0;
}
