// The entry sequence and the shut-down, in their fixed order. Each step relies on what the
// earlier ones left in the Program.
#include "startup/startup.h"

#include "document/attached_document.h"
#include "document/logo.h"
#include "platform/console.h"
#include "program/slot_fields.h"
#include "startup/options.h"
#include "startup/slots.h"
#include "viewer/view_document.h"

namespace kivo {

namespace {

constexpr char kStatusTemplate[] =
    "==\\                           \\ \\            \\ Line #####:##### Col ####:####===";

std::string MouseTopBar() {
  std::string bar = "== [F1=Help] [Esc] [Alt-M] [Alt-B] [Alt-D] [PgUp] [PgDn] [Find] [F3]  ";
  bar += "\x1b \x1a \x18 \x19 ==";
  return bar;
}

std::string PlainTopBar() {
  return "== Press F1 for Help, Esc to Quit " + std::string(46, '=');
}

}  // namespace

void InitializeProgram(Program& p) {
  p.lineTable.entries.fill(0);
  p.view.pageLines = 20;
  p.view.mousePresent = p.machine.mouse.Reset();
  p.messageTemplate = "\\" + std::string(78, ' ') + "\\";
  if (p.view.mousePresent != 0) {
    p.topBar = MouseTopBar();
    p.machine.mouse.SetPosition(1, 6);
  } else {
    p.topBar = PlainTopBar();
  }
  p.statusTemplate = kStatusTemplate;
}

int RunProgram(Program& p) {
  Machine& m = p.machine;
  InitializeProgram(p);
  ClearScreen(m);
  p.programName = NameFromSlot(p.slots.name);
  if (p.programName == "KIVO") {
    PrintText(m,
              "KIVO file viewer               Last revised "
              "03/31/93"
              "    Reading file...",
              true);
  }
  LoadConfiguration(p);
  LoadLogo(p, "VOVOVID.ADD", 1, p.logoString);
  OpenAttachedDocument(p, p.slots.title, p.slots.date);
  ViewDocument(p, p.view.startLine);

  MoveCursor(m, p.view.pageLines + 5, 1);
  ClearToLineEnd(m);
  MoveCursor(m, p.view.pageLines + 4, 1);
  if (!p.logoString.empty()) m.display.RestoreCharacterSet();
  return m.dos.ExitCode();
}

}  // namespace kivo
