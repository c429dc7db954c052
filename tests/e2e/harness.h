// A program under test in a pseudo-terminal, its output read through libvterm into a screen
// that the tests inspect. The master side stays open until the Terminal is destroyed, so the
// terminal modes the program left behind can still be read after it has ended.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace kivo::e2e {

// Where the test programs and the viewer are built.
std::string ProgramPath(std::string_view name);  // a program of tests/e2e/programs
std::string ViewerPath();                        // the viewer with its guide attached
std::string FileViewerPath();                    // the viewer of named files

struct LaunchOptions {
  int rows = 24;
  int cols = 80;
  // Added to (or replacing) the defaults TERM=xterm-256color, LANG=C.UTF-8, PATH and HOME.
  std::vector<std::pair<std::string, std::string>> env;
  std::string workingDirectory;  // empty: the test's own
};

// A colour as the terminal holds it: a palette index, or kDefault when no colour was set.
constexpr int kDefaultColor = -1;
constexpr int kRgbColor = -2;

struct ScreenCell {
  char32_t ch = U' ';
  int fg = kDefaultColor;
  int bg = kDefaultColor;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

struct ExitStatus {
  bool exited = false;  // true: ended with code; false: killed by signal
  int code = 0;
  int signal = 0;
  std::string Describe() const;
};

// What a terminal looks like after a program has left it.
struct TerminalModes {
  bool canonical = false;  // ICANON
  bool echo = false;       // ECHO
  bool cursorVisible = false;
  int mouseMode = 0;  // 0: no mouse reporting
  bool altScreen = false;
  bool Clean() const { return canonical && echo && cursorVisible && mouseMode == 0 && !altScreen; }
  std::string Describe() const;
};

class Terminal {
 public:
  // Starts argv[0] (a path) with the arguments that follow, on a pty of the given size.
  explicit Terminal(std::vector<std::string> argv, LaunchOptions options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads output until the predicate holds on a settled screen: one the program has finished
  // writing (see Settled). A predicate that holds while the program is still drawing is
  // checked again once it has settled, so a row is never read half drawn. False after the
  // timeout. This is the wait to use before reading the screen.
  bool WaitUntil(const std::function<bool()>& predicate, double timeoutSeconds = 10);
  // Text within one row of the settled screen.
  bool WaitForText(std::string_view text, double timeoutSeconds = 10);
  // The whole row, the text padded with blanks to the width, on the settled screen.
  bool WaitForRow(int row, std::string_view text, double timeoutSeconds = 10);
  // Reads output until the screen is settled, whatever it shows.
  bool WaitSettled(double timeoutSeconds = 10);
  // True as soon as the predicate holds on what has been read so far, settled or not: only
  // for a screen that lasts a moment and for output the program is still writing.
  bool WaitUntilSeen(const std::function<bool()>& predicate, double timeoutSeconds = 10);
  bool HasText(std::string_view text) const;
  // Takes in whatever output is already waiting, without blocking.
  void Pump();
  // Takes in all output and tells whether the program has written everything it is going to
  // write until something wakes it: it has ended, or it has read all that was sent, sleeps
  // (in a wait for input, for a child or for a timer; not in a write to the terminal) and
  // did not run while its output was read. Exact, not timed: the process's state and its
  // count of voluntary context switches are read from /proc before and after the output is
  // taken in. A key the program holds while it waits for the rest of a sequence (a bare Esc)
  // is not yet acted on: wait for what the key does, not for a screen that already held.
  // Only the started process is watched: while it waits for a child (a shell it runs), wait
  // for the child's last output itself.
  bool Settled();

  // Rows and columns count from 1, as on the PC screen.
  std::string RowText(int row) const;  // UTF-8, the full width, blanks included
  std::string ScreenText() const;      // every row, each ended by '\n'
  ScreenCell CellAt(int row, int col) const;
  std::pair<int, int> CursorPos() const;  // row, column
  bool CursorVisible() const { return cursorVisible_; }
  int MouseMode() const { return mouseMode_; }
  bool AltScreen() const { return altScreen_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  void Send(std::string_view bytes);
  // Sets the pty's window size (the program gets SIGWINCH) and the screen's.
  void Resize(int rows, int cols);
  void Signal(int sig);
  pid_t pid() const { return pid_; }
  bool Running();

  // Waits for the program to end and reads the rest of its output; nullopt after the timeout.
  std::optional<ExitStatus> WaitExit(double timeoutSeconds = 10);
  // Every byte the program wrote to the terminal.
  const std::string& Output() const { return output_; }
  // The pty's line discipline and the screen's modes; meaningful once the program ended.
  TerminalModes Modes() const;

 private:
  // Reads what is available within the wait; false when the program's side is closed.
  bool ReadOnce(int waitMillis);
  // Reads until nothing is left to read, without waiting.
  void Drain();
  // Input sent to the program that it has not read yet.
  bool InputPending();
  void Feed(const char* bytes, size_t count);
  void Track(unsigned char c);
  bool AtBoundary() const;
  void ApplySize();
  friend struct TerminalCallbacks;

  int master_ = -1;
  std::string slaveName_;  // the program's side, opened for a moment to look at its input
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  bool closed_ = false;  // the program's side of the pty is gone
  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  bool cursorVisible_ = true;
  int mouseMode_ = 0;
  bool altScreen_ = false;
  std::string output_;
  enum class Parse { Ground, Escape, Intermediate, Csi, String, StringEscape };
  Parse parse_ = Parse::Ground;
  int utf8Left_ = 0;                                // continuation bytes still to come
  std::optional<std::pair<int, int>> pendingSize_;  // rows, columns not yet applied
};

// The control characters in a terminal output stream (read as UTF-8) other than the ones a
// terminal library uses itself: ESC, CR, LF, BS and TAB. Listed as "27 7 155"; "" when none.
std::string StrayControls(const std::string& output);

// The scroll region (top and bottom row from 1) that the output leaves set: the last
// DECSTBM in it, or the whole screen of that many rows when there is none.
std::pair<int, int> LastScrollRegion(const std::string& output, int rows);

// A program run without a terminal: standard input from /dev/null, standard output and
// standard error each into a pipe. Killed after the timeout.
struct PipedRun {
  ExitStatus status;
  bool timedOut = false;
  std::string out;
  std::string err;
};
PipedRun RunWithPipes(std::vector<std::string> argv, double timeoutSeconds = 10,
                      const std::string& workingDirectory = "");

// xterm input sequences, as a terminal sends them for real keys and mouse actions.
namespace keys {
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";
inline constexpr std::string_view kInsert = "\x1b[2~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kF3 = "\x1bOR";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kShiftTab = "\x1b[Z";
inline constexpr std::string_view kCtrlLeft = "\x1b[1;5D";
inline constexpr std::string_view kCtrlRight = "\x1b[1;5C";
inline constexpr std::string_view kCtrlPgUp = "\x1b[5;5~";
inline constexpr std::string_view kCtrlPgDn = "\x1b[6;5~";
// Alt with a character: ESC followed by the character.
std::string Alt(char c);
// SGR mouse reports (DECSET 1006), rows and columns from 1; button 0 left, 2 right.
std::string MousePress(int button, int row, int col);
std::string MouseRelease(int button, int row, int col);
std::string MouseMove(int row, int col);
// The two encodings a terminal reports the mouse in: SGR, and X10 (ESC [ M and three bytes,
// each value + 32, a release naming no button) from terminals without SGR mode.
enum class MouseEncoding { kSgr, kX10 };
// A click as a terminal sends it: a press and its release at one cell, with no motion report
// before it.
std::string Click(MouseEncoding encoding, int button, int row, int col);
}  // namespace keys

}  // namespace kivo::e2e
