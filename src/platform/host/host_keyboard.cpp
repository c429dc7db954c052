// Keyboard on a terminal. An idle read waits a few milliseconds so that the program's polling
// loops use no CPU; a held Esc waits a little longer for the rest of its sequence.
#include "platform/host/host_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cmath>

#include "platform/host/host_clock.h"

namespace kivo {

namespace {

constexpr int kIdleMilliseconds = 15;
constexpr double kSequenceWait = 0.05;  // a bare Esc is Esc once this passed without more bytes

}  // namespace

HostKeyboard::HostKeyboard(HostTerminal& terminal, HostMouse& mouse)
    : terminal_(terminal), mouse_(mouse), decoder_(terminal.Utf8()) {
  terminal_.AddTerminfoKeys(decoder_);
}

bool HostKeyboard::WaitForInput(int milliseconds) {
  if (inputEnded_) {
    poll(nullptr, 0, milliseconds);
    return false;
  }
  struct pollfd p;
  p.fd = STDIN_FILENO;
  p.events = POLLIN;
  p.revents = 0;
  return poll(&p, 1, milliseconds) > 0;
}

void HostKeyboard::ReadInput() {
  char buffer[512];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    lastInputAt_ = MonotonicSeconds();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The end of input: a terminal that went away ends the run; a file or pipe just ends.
  if (terminal_.Active()) terminal_.InputGone();
  inputEnded_ = true;
}

bool HostKeyboard::TakeDecodedKey(std::string& key) {
  while (std::optional<DecodedInput> in = decoder_.Next()) {
    if (in->kind == DecodedInput::Kind::Key) {
      idleNext_ = false;
      key = in->key;
      return true;
    }
    mouse_.Report(in->mouse, video_ != nullptr ? video_->rows : 25);
  }
  return false;
}

std::string HostKeyboard::ReadKey() {
  std::string key;
  // A read that has just shown something new gives only what was read before the drawing:
  // a key typed in answer to what appeared must not be taken as typed before it (emptying
  // the keyboard ahead of a prompt's wait would drop it).
  if (terminal_.Flush()) {
    if (TakeDecodedKey(key)) return key;
    idleNext_ = false;
    return "";
  }
  bool idled = false;
  for (;;) {
    if (TakeDecodedKey(key)) return key;
    int timeout;
    if (decoder_.Waiting()) {
      double left = lastInputAt_ + kSequenceWait - MonotonicSeconds();
      if (left <= 0) {
        decoder_.Expire();
        continue;
      }
      timeout = static_cast<int>(std::ceil(left * 1000));
    } else if (!idled) {
      timeout = idleNext_ ? kIdleMilliseconds : 0;
      idled = true;
    } else {
      idleNext_ = true;
      return "";
    }
    if (WaitForInput(timeout)) ReadInput();
  }
}

}  // namespace kivo
