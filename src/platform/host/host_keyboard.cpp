// Keyboard on a terminal. An idle read blocks in poll until input, a resize or the program's
// wait limit, so a person reading costs no CPU and no wake-ups, once the idle work (a big
// file's scan) is done; a held Esc waits a little for the rest of its sequence.
#include "platform/host/host_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/host/host_clock.h"

namespace kivo {

namespace {

constexpr double kSequenceWait = 0.05;  // a bare Esc is Esc once this passed without more bytes
constexpr int kEndedInputPause = 15;    // input is gone and no terminal: polls slow down

// Milliseconds from now until a time on the monotonic clock, rounded up; at least 0.
int MillisecondsUntil(double when) {
  double left = when - MonotonicSeconds();
  if (left <= 0) return 0;
  if (left > 1e6) return 1000000000;
  // Rounded up without the maths library, which the viewer image does not link.
  const double ms = left * 1000;
  const int whole = static_cast<int>(ms);
  return whole < ms ? whole + 1 : whole;
}

}  // namespace

HostKeyboard::HostKeyboard(HostTerminal& terminal, HostMouse& mouse)
    : terminal_(terminal), mouse_(mouse), decoder_(terminal.Utf8()) {
  terminal_.AddTerminfoKeys(decoder_);
}

bool HostKeyboard::WaitForInput(int milliseconds) {
  if (inputEnded_) {
    poll(nullptr, 0, milliseconds < 0 ? kEndedInputPause : milliseconds);
    return false;
  }
  struct pollfd p[2];
  p[0].fd = STDIN_FILENO;
  p[0].events = POLLIN;
  p[0].revents = 0;
  p[1].fd = terminal_.WakeFd();
  p[1].events = POLLIN;
  p[1].revents = 0;
  int n = poll(p, p[1].fd >= 0 ? 2 : 1, milliseconds);
  if (n <= 0) return false;
  if (p[1].revents != 0) terminal_.TakeWake();
  return (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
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

void HostKeyboard::ReadWaitingInput() {
  while (WaitForInput(0)) {
    ReadInput();
    if (inputEnded_) return;
  }
}

HostKeyboard::Taken HostKeyboard::TakeDecoded(std::string& key) {
  while (std::optional<DecodedInput> in = decoder_.Next()) {
    if (in->kind == DecodedInput::Kind::Key) {
      idleNext_ = false;
      key = in->key;
      return Taken::kKey;
    }
    if (mouse_.Report(in->mouse, video_ != nullptr ? video_->rows : 25)) {
      idleNext_ = false;  // what came after the press is taken by the next read, unwaited
      return Taken::kPress;
    }
  }
  return Taken::kNothing;
}

std::string HostKeyboard::ReadKey() {
  std::string key;
  // A read that shows something new first takes in what has arrived by then: those keys
  // were typed before the screen showed it (emptying the keyboard ahead of a wait drops
  // them). It returns without waiting, so a key typed in answer comes with a later read.
  // A drawing made since the last read (before a slow step) counts alike.
  if (terminal_.Changed() || terminal_.Draws() != drawsSeen_) {
    ReadWaitingInput();
    terminal_.Flush();
    drawsSeen_ = terminal_.Draws();
    if (TakeDecoded(key) == Taken::kKey) return key;
    idleNext_ = false;
    return "";
  }
  for (;;) {
    Taken taken = TakeDecoded(key);
    if (taken == Taken::kKey) return key;
    if (taken == Taken::kPress) return "";
    if (decoder_.Waiting()) {
      int timeout = MillisecondsUntil(lastInputAt_ + kSequenceWait);
      if (timeout == 0) {
        decoder_.Expire();
        continue;
      }
      if (WaitForInput(timeout)) ReadInput();
      continue;
    }
    if (!idleNext_) {
      // The read after a key does not wait: emptying the keyboard (read until nothing comes)
      // takes only what was typed before and never swallows a key that arrives meanwhile.
      idleNext_ = true;
      ReadWaitingInput();
      taken = TakeDecoded(key);
      if (taken == Taken::kKey) return key;
      if (taken == Taken::kNothing && decoder_.Waiting()) continue;
      return "";
    }
    // Idle: wait for input, a resize, or the program's wait limit. Whatever ends the wait,
    // the program gets to look (a mouse report, a new size, the time).
    int timeout = -1;
    if (waitLimited_) {
      // The clock runs modulo 2^32: the difference, read as signed, is the time left.
      int32_t left = static_cast<int32_t>(waitLimit_ - HostClock().Milliseconds());
      timeout = left > 0 ? left : 0;
    }
    if (timeout == 0) return "";
    // Idle work first, a slice at a time, with a look for input after each; the wait
    // blocks once none remains.
    const bool working = idleWork_ != nullptr && idleWork_(idleContext_);
    if (WaitForInput(working ? 0 : timeout)) ReadInput();
    taken = TakeDecoded(key);
    if (taken == Taken::kKey) return key;
    if (taken == Taken::kNothing && (decoder_.Waiting() || working)) continue;
    return "";
  }
}

}  // namespace kivo
