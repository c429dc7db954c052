/*
 * Cuts one text line off the front of the bytes read ahead. The template Next reads until a line
 * end is certain or the file is exhausted, and Take then removes the line together with its line
 * end.
 */
#include "platform/line_input.h"

namespace kivo {

namespace {
constexpr char kCtrlZ = 26;
}  // namespace

bool LineInput::Take(size_t end, std::string& line) {
  if (end == std::string::npos) end = pending.size();
  if (end == 0 && (pending.empty() || pending[0] == kCtrlZ)) {
    pending.clear();
    atEnd = true;
    return false;
  }
  line = pending.substr(0, end);
  size_t next = end;
  if (next < pending.size() && pending[next] == kCtrlZ) {
    // The Ctrl-Z stays as the sole pending byte, so the next Take finds it at index 0 and reports
    // the end.
    pending.assign(1, kCtrlZ);  // nothing after the Ctrl-Z is text
    return true;
  }
  if (next < pending.size() && pending[next] == '\r') {
    ++next;
    if (next < pending.size() && pending[next] == '\n') ++next;
  } else if (next < pending.size() && pending[next] == '\n') {
    ++next;
  }
  pending.erase(0, next);
  return true;
}

}  // namespace kivo
