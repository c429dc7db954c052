// The scripted machine's parts other than DOS.
#include "platform/scripted/scripted_machine.h"

#include <cstdio>

#include "platform/key_codes.h"

namespace kivo {

// Plays a queued script of input to the program under test and records what the program does in
// plain counters, strings and maps. The builder methods append events to a queue, and ReadKey
// takes them from the front, one poll at a time. Along the way it drives the shared mouse, clock
// and display, so simulated time passes in ReadKey and nowhere else in this code. Failures and
// program end leave as C++ exceptions, which unwind the program back to the test.
std::string ScriptedFailure::Line() const {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", 0x1000u, static_cast<unsigned>(place));
  return text + " in module " + module + " at address " + address;
}

// A refused height returns before rowChanges is touched, so that list holds accepted changes
// alone. With availableRows at 30, a request for 28 rows is accepted and one for 40 is refused.
bool ScriptedDisplay::SetScreenRows(int rows) {
  if (rows == 50 && !vga) return false;
  if (rows == 43 && !ega) return false;
  if (rows != 25 && rows != 43 && rows != 50 && rows > availableRows) return false;
  rowChanges.push_back(rows);
  return true;
}

void ScriptedDisplay::LoadGlyph(uint8_t code, const uint8_t bitmap[16]) {
  glyphs[code] = std::vector<uint8_t>(bitmap, bitmap + 16);
}

void ScriptedDisplay::RestoreCharacterSet() {
  glyphs.clear();
  ++characterSetRestores;
}

void ScriptedDisplay::ConsoleOutput(std::string_view text, bool endLine) {
  consoleOutput += text;
  if (endLine) consoleOutput += '\n';
}

ScriptedKeyboard& ScriptedKeyboard::Key(std::string keyText) {
  events_.push_back(Event{Event::KeyPress, std::move(keyText)});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) Key(std::string(1, c));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Extended(uint8_t scanCode) {
  // Built by count because a "\0" literal would give an empty string and lose the leading zero
  // byte that marks an extended key.
  std::string k(1, '\0');
  k += static_cast<char>(scanCode);
  return Key(k);
}

ScriptedKeyboard& ScriptedKeyboard::Press(int16_t keyCode) {
  return Key(KeyTextOf(keyCode));
}

ScriptedKeyboard& ScriptedKeyboard::MouseMove(int row, int column) {
  Event e{Event::Move, {}};
  e.a = row;
  e.b = column;
  events_.push_back(e);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::MouseClick(int button) {
  Event e{Event::Click, {}};
  e.a = button;
  events_.push_back(e);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::MouseClickAt(int button, int row, int column) {
  Event press{Event::PressAt, {}};
  press.a = row;
  press.b = column;
  press.c = button;
  events_.push_back(press);
  // Queued as its own event: ReadKey returns right after the press, so the release waits for a
  // later poll.
  events_.push_back(Event{Event::Release, {}});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::MouseWheel(int notches) {
  Event e{Event::Wheel, {}};
  e.a = notches;
  events_.push_back(e);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Resize(int rows) {
  Event e{Event::Height, {}};
  e.a = rows;
  events_.push_back(e);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Pause(double seconds) {
  Event e{Event::Wait, {}};
  e.seconds = seconds;
  events_.push_back(e);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Idle() {
  events_.push_back(Event{Event::IdleWork, {}});
  return *this;
}

std::string ScriptedKeyboard::ReadKey() {
  ++polls;
  while (!events_.empty()) {
    Event& e = events_.front();
    switch (e.kind) {
      case Event::KeyPress: {
        // The text must be moved out before pop_front, which destroys the event that e refers to.
        std::string k = std::move(e.text);
        events_.pop_front();
        idlePolls_ = 0;
        return k;
      }
      case Event::Move:
        mouse_.MoveToCell(e.a, e.b);
        events_.pop_front();
        continue;
      case Event::Click:
        mouse_.Press(e.a);
        events_.pop_front();
        continue;
      case Event::PressAt:
        mouse_.PressAt(e.a, e.b, e.c);
        events_.pop_front();
        idlePolls_ = 0;
        return {};
      case Event::Release:
        mouse_.MarkUsed();
        events_.pop_front();
        continue;
      case Event::Wheel:
        mouse_.Turn(e.a);
        events_.pop_front();
        continue;
      case Event::Height:
        // As on a terminal, the poll that notices the new height may also bring a key.
        display_.availableRows = e.a;
        events_.pop_front();
        continue;
      case Event::Wait:
        // A pause is used up tick by tick, so timed waits see the time pass.
        if (e.seconds > tick) {
          e.seconds -= tick;
          clock_.now += tick;
        } else {
          clock_.now += e.seconds;
          events_.pop_front();
        }
        return {};
      case Event::IdleWork:
        clock_.now += tick;
        // The event stays at the front while the work reports more to do. With no work set, it
        // costs one poll and one tick.
        if (idleWork_ == nullptr || !idleWork_(idleContext_)) events_.pop_front();
        return {};
    }
  }
  clock_.now += tick;
  // Counts polls that find the queue empty; a key or a PressAt starts the count again. With
  // idleLimit 2, the third such poll throws.
  if (++idlePolls_ > idleLimit) throw ScriptExhausted{};
  return {};
}

void ScriptedShell::Run() {
  // Fail throws here, so runs counts successful starts only.
  if (!available) runtime_.Fail(failure::kFileNotFound, kMainModule, 0x0430);
  ++runs;
}

void ScriptedRuntime::Fail(std::string_view text, std::string_view module, uint16_t place) {
  // The views are copied into strings because the exception outlives the frames that may own their
  // text.
  throw ScriptedFailure{std::string(text), std::string(module), place};
}

void ScriptedRuntime::EndProgram() {
  throw ScriptedEnd{dos_ ? dos_->ExitCode() : 0};
}

ScriptedMachine::ScriptedMachine(int16_t mouseButtons)
    : mouse(mouseButtons),
      keyboard(clock, mouse, display),
      runtime(nullptr),
      dos(runtime),
      shell(runtime),
      machine{.video = VideoMemory{},
              .display = display,
              .keyboard = keyboard,
              .mouse = mouse,
              .clock = clock,
              .dos = dos,
              .shell = shell,
              .runtime = runtime,
              .freeStringSpace = 60000} {
  // The DOS needs the runtime at construction and the runtime needs the DOS for the exit code, so
  // the runtime starts with a null pointer and is linked here.
  runtime.SetDos(&dos);
}

std::string RowText(const VideoMemory& v, int row) {
  std::string s;
  // Rows and columns count from 1.
  for (int c = 1; c <= kColumns; ++c) s += static_cast<char>(v.At(row, c).ch);
  return s;
}

std::string ScreenText(const VideoMemory& v) {
  std::string s;
  for (int r = 1; r <= v.rows; ++r) {
    s += RowText(v, r);
    s += '\n';
  }
  return s;
}

}  // namespace kivo
