// What the terminal shares with its signal handlers, and the handlers: an ending signal puts
// the terminal back and ends the process as that signal would, SIGWINCH and a return from a
// stop wake the keyboard's wait, and exit() stops the terminal. A handler makes only
// async-signal-safe calls. For host_terminal*.cpp alone.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string>

namespace kivo {

class HostTerminal;

namespace tty {

// Mouse reporting: any motion, SGR reports.
constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1003l\x1b[?1006l";

// State the signal handlers reach. The restore text is rebuilt with signals blocked.
extern HostTerminal* g_terminal;
extern struct termios g_shellModes;
extern struct termios g_programModes;
extern volatile sig_atomic_t g_haveModes;
extern volatile sig_atomic_t g_programMode;  // the program's raw mode is in force
extern volatile sig_atomic_t g_mouseOn;
extern volatile sig_atomic_t g_resized;
extern int g_wake[2];  // the self-pipe that ends the keyboard's wait
extern char g_restore[512];
extern volatile sig_atomic_t g_restoreLength;

// Writes all of the bytes, on through interruptions; gives up on an error.
void WriteAll(int fd, const char* p, size_t n);
void WriteAll(int fd, const std::string& s);
// Takes over the ending signals, SIGWINCH, SIGTSTP and exit(), once.
void InstallHandlers();
// Raw mode as the viewer needs it, from the shell's modes (host_terminal_modes.cpp).
struct termios ProgramModes(const struct termios& shell);

}  // namespace tty
}  // namespace kivo
