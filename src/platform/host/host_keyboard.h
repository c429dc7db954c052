// The keyboard read on a terminal: shows pending screen changes, then decodes what the
// terminal sent. Mouse reports go to the mouse and never come out as keys.
#pragma once

#include <string>

#include "platform/host/host_key_decoder.h"
#include "platform/host/host_mouse.h"
#include "platform/host/host_terminal.h"
#include "platform/machine.h"

namespace kivo {

class HostKeyboard : public Keyboard {
 public:
  HostKeyboard(HostTerminal& terminal, HostMouse& mouse);
  void SetVideo(const VideoMemory* video) { video_ = video; }

  // "" when no key is waiting; one character; or NUL and a scan code. A read that follows
  // one that found nothing waits for input, a resize or the wait limit.
  std::string ReadKey() override;
  // On the host Clock's milliseconds.
  void SetWaitLimit(uint32_t clockMilliseconds) override {
    waitLimit_ = clockMilliseconds;
    waitLimited_ = true;
  }
  void LiftWaitLimit() override { waitLimited_ = false; }
  // Work done while the program waits for a key: before a read blocks, work(context) does
  // one slice (about a millisecond) and says whether more remains; while it does, the read
  // only looks for input between slices. The work must draw nothing: it may run under any
  // screen.
  void SetIdleWork(bool (*work)(void*), void* context) {
    idleWork_ = work;
    idleContext_ = context;
  }

 private:
  bool WaitForInput(int milliseconds);
  void ReadInput();
  // Reads everything that has already arrived, without waiting.
  void ReadWaitingInput();
  // What taking decoded input found: a key, a counted mouse press, or neither.
  enum class Taken { kNothing, kKey, kPress };
  // Takes decoded input in the order it came, reporting mouse events on the way, up to the
  // next key or the next counted press. A press ends the taking so that the program looks at
  // the mouse while the pointer is still where the press was, before a later report moves it
  // and before a key typed after the click.
  Taken TakeDecoded(std::string& key);

  HostTerminal& terminal_;
  HostMouse& mouse_;
  const VideoMemory* video_ = nullptr;
  KeyDecoder decoder_;
  double lastInputAt_ = 0;
  bool inputEnded_ = false;
  // The read after a key does not idle, so emptying the keyboard (read until nothing comes)
  // takes only what was typed before and never swallows a key that arrives meanwhile.
  bool idleNext_ = false;
  uint32_t waitLimit_ = 0;
  bool waitLimited_ = false;
  uint32_t drawsSeen_ = 0;  // the terminal's drawing count at the last read
  bool (*idleWork_)(void*) = nullptr;
  void* idleContext_ = nullptr;
};

}  // namespace kivo
