// The terminal: shows video memory (and the mouse pointer) as code page 437 glyphs in PC
// colours through the screen writer, and owns the terminal's modes. Whatever way the process
// leaves, the terminal is put back: cursor visible, mouse reporting off, normal colours, cooked
// mode.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/host_screen_writer.h"
#include "platform/host/host_terminfo.h"
#include "platform/machine.h"
#include "platform/mouse_model.h"

namespace kivo {

class KeyDecoder;

// Puts the terminal back with async-signal-safe calls only and nothing allocated, for a fault
// after which the process ends at once (the C++ library out of memory, say).
void RestoreTerminalForFault();

class HostTerminal {
 public:
  HostTerminal();
  ~HostTerminal();
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  // Takes over the terminal when standard input and output both are terminals. False when
  // there is none or terminfo does not know how to drive it.
  bool Start();
  // Standard input and output are terminals (even if the terminal type is unknown).
  bool HasTty() const { return hasTty_; }
  // The screen is shown on the terminal.
  bool Active() const { return active_; }
  bool Utf8() const { return utf8_; }
  // The terminal's size, after any pending resize has been taken in (CheckSize).
  int Rows() const;
  int Columns() const;
  void CheckSize();

  // The terminal can report the mouse the xterm way (terminfo kmous, or an xterm-like TERM).
  bool SupportsMouse() const;
  // Teaches the decoder the terminal's own key sequences from terminfo.
  void AddTerminfoKeys(KeyDecoder& decoder) const;

  // What to show: video memory and the mouse model whose pointer is drawn.
  void Attach(const VideoMemory* video, const MouseModel* pointer);
  // Makes the terminal show video memory when anything changed since the last time.
  // Shows what changed; true when something was drawn.
  bool Flush();
  // The next Flush repaints every cell.
  void RepaintAll() { repaint_ = true; }
  // Flush would draw something.
  bool Changed() const;
  // Counts the updates that Flush sent.
  uint32_t Draws() const { return draws_; }
  // Shows the screen now, ahead of a step that can take time (a file or device write, a
  // command). With longStepsOnly, only when the keyboard has not been read for a while, so
  // that the reads of a long search show the screen but a drawing in progress is not shown
  // half made.
  void ShowBeforeSlowStep(bool longStepsOnly = false);
  // Shows the screen now, ahead of a file opened to be read, once anything was shown: start-up's
  // cleared screen is not sent ahead of the document's, but what was written since (a file
  // viewer's "Reading file..." between files) is on the screen while the file is read.
  void ShowBeforeOpen();

  // Readable when a resize or a return from a stop wants the program to look again; the
  // keyboard's wait watches it. TakeWake empties it.
  int WakeFd() const;
  void TakeWake();

  // A loaded glyph, by its quadrant mask (host_glyphs.h), shown until ClearGlyphs.
  void SetGlyph(uint8_t code, int mask);
  void ClearGlyphs();
  void Bell();

  // xterm any-motion mouse reporting with SGR coordinates, on whenever the program runs.
  void SetMouseReporting(bool on);

  // Hands the terminal to another program (the shell) in cooked mode, the cursor where the
  // console has it. Resume takes it back and repaints.
  void Suspend();
  void Resume();
  // Final restore at the normal end: the last screen stays, the cursor where the program
  // left it.
  void Stop();
  // Restore before a failure line: the cursor on the bottom row, that row cleared.
  void StopForMessage();

  // Terminal input ended (hang-up): restore and end the process with 128 + SIGHUP.
  [[noreturn]] void InputGone();

 private:
  struct Shown {
    uint32_t writes = 0;
    int rows = 0, cursorRow = 0, cursorColumn = 0;
    bool pointerVisible = false;
    int pointerRow = 0, pointerColumn = 0;
    uint32_t glyphGeneration = 0;
    bool operator==(const Shown&) const = default;
  };
  Shown Current() const;
  void Draw(const Shown& now);
  void ReadSize();
  TermCell GlyphOf(uint8_t code, int mask) const;
  void ConsoleCursorCell(int& row, int& column) const;
  void LeaveProgramMode(int row, int column, bool clearRow);
  void UpdateSignalRestore();

  bool hasTty_ = false;
  bool active_ = false;
  bool suspended_ = false;
  bool stopped_ = false;
  bool utf8_ = false;
  bool repaint_ = true;
  bool mouseReporting_ = false;
  bool lineDrawing_ = false;  // the terminal has a line-drawing set

  TerminalCaps caps_;
  std::unique_ptr<ScreenWriter> writer_;
  std::unique_ptr<Frame> frame_;
  std::string drawn_;  // the bytes of the last update
  int termRows_ = 0, termCols_ = 0;

  const VideoMemory* video_ = nullptr;
  const MouseModel* pointer_ = nullptr;
  Shown shown_;
  bool everShown_ = false;
  uint32_t draws_ = 0;
  double lastFlushAt_ = 0;  // 0: nothing shown yet

  std::array<int, 256> glyphMask_{};    // -1: the built-in glyph
  std::array<TermCell, 256> glyphs_{};  // the built-in glyphs as the terminal takes them
  uint32_t glyphGeneration_ = 0;
};

}  // namespace kivo
