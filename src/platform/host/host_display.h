// The display adapter on a terminal: the terminal's height stands for the EGA and VGA tests,
// loaded glyphs become block characters, and without a terminal the console prints plain lines.
#pragma once

#include <string_view>

#include "platform/host/host_terminal.h"
#include "platform/machine.h"

namespace kivo {

class HostDisplay : public Display {
 public:
  explicit HostDisplay(HostTerminal& terminal) : terminal_(terminal) {}

  bool EgaPresent() override;  // the terminal has at least 43 rows
  bool VgaPresent() override;  // at least 50
  // 25 rows, and any height below them, are always shown (rows that do not fit the terminal
  // are laid out by host_layout.h until the program fits the screen to the terminal).
  bool SetScreenRows(int rows) override;
  int AvailableRows() override;  // the terminal's height
  void Beep() override;
  void LoadGlyph(uint8_t code, const uint8_t bitmap[16]) override;
  void RestoreCharacterSet() override;
  void ConsoleOutput(std::string_view text, bool endLine) override;
  void EnterViewer() override;
  bool TextOnly() override;  // no terminal and standard output is not one

 private:
  HostTerminal& terminal_;
};

// Standard output refused a write: a reader that closed the pipe ends the run as SIGPIPE
// does for any filter; any other error is reported on standard error, with status 1.
[[noreturn]] void StandardOutputFailed();

}  // namespace kivo
