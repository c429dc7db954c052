// Display services on a terminal. Without one, console text goes to standard output as UTF-8
// lines through the code page 437 table; the viewer then writes its document there when
// standard output is a file or a pipe, and refuses to start when only standard input is.
#include "platform/host/host_display.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/host/host_glyphs.h"

namespace kivo {

bool HostDisplay::EgaPresent() {
  terminal_.CheckSize();
  return terminal_.Active() && terminal_.Rows() >= 43;
}

bool HostDisplay::VgaPresent() {
  terminal_.CheckSize();
  return terminal_.Active() && terminal_.Rows() >= 50;
}

bool HostDisplay::SetScreenRows(int rows) {
  // A short screen always; a taller one (43, 50 or the terminal's own height) where it fits.
  terminal_.CheckSize();
  bool possible = (rows >= 1 && rows <= 25) ||
                  (rows <= kMaxRows && terminal_.Active() && terminal_.Rows() >= rows);
  if (possible) terminal_.RepaintAll();
  return possible;
}

int HostDisplay::AvailableRows() {
  terminal_.CheckSize();
  return terminal_.Active() ? terminal_.Rows() : kMaxRows;
}

void HostDisplay::Beep() {
  terminal_.Bell();
}

void HostDisplay::LoadGlyph(uint8_t code, const uint8_t bitmap[16]) {
  terminal_.SetGlyph(code, QuadrantMask(bitmap));
}

void HostDisplay::RestoreCharacterSet() {
  terminal_.ClearGlyphs();
}

// Plain lines as configqz extract writes them: each byte as its glyph, a tab as a tab.
void HostDisplay::ConsoleOutput(std::string_view text, bool endLine) {
  if (terminal_.Active()) {
    // The terminal shows video memory; a whole line printed (the start-up line, the
    // settings file in use) is shown at once, before later drawing replaces it.
    if (endLine) terminal_.Flush();
    return;
  }
  std::string out;
  for (char ch : text) {
    if (ch == '\t')
      out += ch;
    else
      AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(ch)));
  }
  if (endLine) out += '\n';
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) StandardOutputFailed();
}

bool HostDisplay::TextOnly() {
  return !terminal_.Active() && !isatty(STDOUT_FILENO);
}

void StandardOutputFailed() {
  const int error = errno;
  if (error == EPIPE) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  std::fprintf(stderr, "kivo: cannot write to standard output: %s\n", std::strerror(error));
  std::_Exit(1);
}

void HostDisplay::EnterViewer() {
  if (terminal_.Active()) return;
  std::fflush(stdout);
  if (terminal_.HasTty())
    std::fputs("kivo: the viewer cannot drive this terminal type (check TERM)\n", stderr);
  else
    std::fputs("kivo: the viewer needs a terminal (standard input and output must be a tty)\n",
               stderr);
  std::exit(1);
}

}  // namespace kivo
