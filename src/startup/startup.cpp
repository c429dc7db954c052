// The entry sequence and the shut-down, in their fixed order. Each step relies on what the
// earlier ones left in the Program.
#include "startup/startup.h"

#include "document/attached_document.h"
#include "document/logo.h"
#include "platform/console.h"
#include "program/slot_fields.h"
#include "startup/file_viewer.h"
#include "startup/options.h"
#include "startup/slots.h"
#include "viewer/draw_screen.h"
#include "viewer/top_bar.h"
#include "viewer/view_document.h"

namespace kivo {

namespace {

// A message field of 80 columns.
constexpr std::string_view kMessageTemplate =
    "\\                                                                              \\";

}  // namespace

void InitializeProgram(Program& p) {
  p.lineTable.Clear();
  p.view.pageLines = 20;
  p.view.mousePresent = p.machine.mouse.Reset();
  p.messageTemplate = kMessageTemplate;
  if (p.view.mousePresent != 0) {
    p.topBar = kMouseTopBar;
    p.machine.mouse.SetPosition(1, 6);
  } else {
    p.topBar = kPlainTopBar;
  }
  p.statusTemplate = kStatusTemplate;
}

int RunProgram(Program& p) {
  Machine& m = p.machine;
  InitializeProgram(p);
  ClearScreen(m);
  p.programName = NameFromSlot(p.slots.name);
  // The start-up line is screen talk; where the output is a file or a pipe, it is the text.
  if (p.programName == "KIVO" && !m.display.TextOnly()) {
    PrintText(m,
              "KIVO file viewer               Last revised "
              "03/31/93"
              "    Reading file...",
              true);
  }
  LoadConfiguration(p);
  LoadLogo(p, "VOVOVID.ADD", 1, p.logoString);
  if (IsFileViewer(p)) {
    ViewNamedFiles(p);
  } else {
    OpenAttachedDocument(p, p.slots.title, p.slots.date);
    ViewDocument(p, p.view.startLine);
  }

  MoveCursor(m, p.view.pageLines + 5, 1);
  ClearToLineEnd(m);
  MoveCursor(m, p.view.pageLines + 4, 1);
  if (!p.logoString.empty()) m.display.RestoreCharacterSet();
  return m.dos.ExitCode();
}

}  // namespace kivo
