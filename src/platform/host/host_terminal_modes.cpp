// The terminal's modes: the program's raw mode and the shell's, taken and given back around
// a shell, a stop and the end of the run, with the mouse reporting and the scroll region.
#include <unistd.h>

#include <algorithm>

#include "platform/host/host_layout.h"
#include "platform/host/host_terminal.h"
#include "platform/host/host_terminal_signals.h"

namespace kivo {

namespace tty {

// Raw mode as the viewer needs it: keys one by one (Ctrl-F, Ctrl-P and Ctrl-C included), no
// echo, CR as CR; output bytes go out as they are (a line feed never adds a carriage return).
struct termios ProgramModes(const struct termios& shell) {
  struct termios t = shell;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK));
  t.c_oflag &= static_cast<tcflag_t>(~OPOST);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace tty

using namespace tty;

void HostTerminal::LeaveProgramMode(int row, int column, bool clearRow) {
  std::string out;
  if (mouseReporting_) out += kMouseOff;
  writer_->Leave(out, row, column, clearRow);
  WriteAll(STDOUT_FILENO, out);
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shellModes);
  g_programMode = 0;
}

// Where the console cursor is on the terminal; the bottom row when its row is hidden.
void HostTerminal::ConsoleCursorCell(int& row, int& column) const {
  row = termRows_;
  column = 1;
  if (video_ == nullptr) return;
  int y = TerminalRowOf(video_->cursorRow, video_->rows, termRows_);
  if (y != 0) row = y;
  column = std::clamp(std::min(video_->cursorColumn, kColumns), 1, std::max(termCols_, 1));
}

void HostTerminal::Suspend() {
  if (!active_ || suspended_ || stopped_) return;
  Flush();
  int row, column;
  ConsoleCursorCell(row, column);
  LeaveProgramMode(row, column, false);
  suspended_ = true;
}

void HostTerminal::Resume() {
  if (!active_ || !suspended_ || stopped_) return;
  if (g_haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_programModes);
  suspended_ = false;
  g_programMode = 1;
  if (mouseReporting_) WriteAll(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
  g_resized = 1;  // the size may have changed while the other program ran
  repaint_ = true;
}

void HostTerminal::Stop() {
  if (!active_ || stopped_) return;
  if (!suspended_) {
    Flush();
    int row, column;
    ConsoleCursorCell(row, column);
    LeaveProgramMode(row, column, false);
  }
  stopped_ = true;
  g_restoreLength = 0;
}

void HostTerminal::StopForMessage() {
  if (!active_ || stopped_) return;
  if (!suspended_) Flush();
  // The screen stays as it is, status row included; the line that follows goes on the row
  // below the screen, which only a terminal no taller than the screen makes by scrolling.
  int below = termRows_ + 1;
  if (video_ != nullptr) {
    int last = TerminalRowOf(video_->rows, video_->rows, termRows_);
    if (last > 0) below = last + 1;
  }
  if (suspended_) {
    // The shell had the terminal: its modes are in force already.
  } else if (below <= termRows_) {
    LeaveProgramMode(below, 1, true);
  } else {
    LeaveProgramMode(termRows_, 1, false);
    WriteAll(STDOUT_FILENO, "\n");
  }
  stopped_ = true;
  g_restoreLength = 0;
}

void HostTerminal::InputGone() {
  StopForMessage();
  _exit(128 + SIGHUP);
}

}  // namespace kivo
