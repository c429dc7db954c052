// The scripted machine for tests: video memory in RAM, a keyboard and mouse fed from a
// script, a clock that advances as the program polls, an in-memory DOS, and a runtime whose
// failures and program end stop the program under test by throwing to the test.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/mouse_model.h"
#include "platform/scripted/scripted_dos.h"

namespace kivo {

// Thrown by ScriptedRuntime::Fail.
struct ScriptedFailure {
  std::string text;
  std::string module;
  uint16_t place;
  std::string Line() const;  // "<text> in module <module> at address <place>"
};

// Thrown by ScriptedRuntime::EndProgram.
struct ScriptedEnd {
  int exitCode;
};

// Thrown when the program keeps polling after its script has run out.
struct ScriptExhausted {};

class ScriptedDisplay : public Display {
 public:
  bool ega = true;
  bool vga = true;
  int beeps = 0;
  std::map<int, std::vector<uint8_t>> glyphs;  // loaded glyphs by code
  int characterSetRestores = 0;
  std::string consoleOutput;  // everything the console printed, lines ended by '\n'
  int viewerEntries = 0;
  bool textOnly = false;  // standard output stands for a file or a pipe
  std::vector<int> rowChanges;
  int availableRows = kMaxRows;  // the display's own height; a script's Resize changes it

  // The adapter tests, as a terminal answers them: the height must also fit the display.
  bool EgaPresent() override { return ega && availableRows >= 43; }
  bool VgaPresent() override { return vga && availableRows >= 50; }
  // 25 rows and the heights the adapter tests allow, or any other height that fits.
  bool SetScreenRows(int rows) override;
  int AvailableRows() override { return availableRows; }
  void Beep() override { ++beeps; }
  void LoadGlyph(uint8_t code, const uint8_t bitmap[16]) override;
  void RestoreCharacterSet() override;
  void ConsoleOutput(std::string_view text, bool endLine) override;
  void EnterViewer() override { ++viewerEntries; }
  bool TextOnly() override { return textOnly; }
};

class ScriptedClock : public Clock {
 public:
  double now = 1000.0;  // seconds
  uint32_t Milliseconds() override {
    return static_cast<uint32_t>(static_cast<uint64_t>(now * 1000.0 + 0.5));
  }
};

class ScriptedMouse : public MouseModel {
 public:
  ScriptedMouse() : MouseModel(0) {}
  explicit ScriptedMouse(int16_t buttons) : MouseModel(buttons) {}
};

// Keys, mouse actions and pauses, consumed in order as the program polls the keyboard.
// A poll with nothing ready advances the clock by one tick.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard(ScriptedClock& clock, ScriptedMouse& mouse, ScriptedDisplay& display)
      : clock_(clock), mouse_(mouse), display_(display) {}

  ScriptedKeyboard& Key(std::string keyText);     // "a", "\x1b", or Extended(scan)
  ScriptedKeyboard& Type(std::string_view text);  // one key per character
  ScriptedKeyboard& Extended(uint8_t scanCode);
  ScriptedKeyboard& Press(int16_t keyCode);  // a key by its code (platform/key_codes.h)
  ScriptedKeyboard& MouseMove(int row, int column);
  ScriptedKeyboard& MouseClick(int button);  // 0 left, 1 right; counted by the driver
  // A click as a terminal reports it: a press at the cell, then a release there, with no
  // motion before. The press moves the pointer and counts; the poll that takes it returns
  // no key, so the program looks at the mouse before what follows, as on the host.
  ScriptedKeyboard& MouseClickAt(int button, int row, int column);
  ScriptedKeyboard& MouseWheel(int notches);  // negative up, positive down
  ScriptedKeyboard& Resize(int rows);         // the display's height becomes rows
  ScriptedKeyboard& Pause(double seconds);    // no key for that long
  // A wait in which the idle work runs, a slice a poll, until none remains (as the host's
  // keyboard does before it blocks); a plain Pause runs none.
  ScriptedKeyboard& Idle();
  // The work done in an Idle step: work(context) does a slice and says whether more remains.
  void SetIdleWork(bool (*work)(void*), void* context) {
    idleWork_ = work;
    idleContext_ = context;
  }
  bool Empty() const { return events_.empty(); }
  int polls = 0;

  std::string ReadKey() override;

  double tick = 0.01;        // clock advance for an idle poll
  long idleLimit = 2000000;  // idle polls after the script ran out before ScriptExhausted

 private:
  struct Event {
    enum Kind { KeyPress, Move, Click, PressAt, Release, Wheel, Height, Wait, IdleWork } kind;
    std::string text;
    int a = 0, b = 0, c = 0;
    double seconds = 0;
  };
  ScriptedClock& clock_;
  ScriptedMouse& mouse_;
  ScriptedDisplay& display_;
  std::deque<Event> events_;
  long idlePolls_ = 0;
  bool (*idleWork_)(void*) = nullptr;
  void* idleContext_ = nullptr;
};

class ScriptedShell : public Shell {
 public:
  explicit ScriptedShell(Runtime& runtime) : runtime_(runtime) {}
  int runs = 0;
  bool available = true;
  void Run() override;

 private:
  Runtime& runtime_;
};

class ScriptedRuntime : public Runtime {
 public:
  explicit ScriptedRuntime(Dos* dos = nullptr) : dos_(dos) {}
  void SetDos(Dos* dos) { dos_ = dos; }
  [[noreturn]] void Fail(std::string_view text, std::string_view module, uint16_t place) override;
  [[noreturn]] void EndProgram() override;

 private:
  Dos* dos_;
};

// All of the above wired into one Machine.
struct ScriptedMachine {
  explicit ScriptedMachine(int16_t mouseButtons = 0);
  ScriptedMachine(const ScriptedMachine&) = delete;
  ScriptedMachine& operator=(const ScriptedMachine&) = delete;

  ScriptedDisplay display;
  ScriptedClock clock;
  ScriptedMouse mouse;
  ScriptedKeyboard keyboard;
  ScriptedRuntime runtime;
  ScriptedDos dos;
  ScriptedShell shell;
  Machine machine;
};

// The screen as text: one line per row, 80 characters each (bytes as stored).
std::string RowText(const VideoMemory& v, int row);
std::string ScreenText(const VideoMemory& v);

}  // namespace kivo
