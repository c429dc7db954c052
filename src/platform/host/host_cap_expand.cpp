// A parametrised terminfo capability filled in: the stack language of terminfo(5) over the
// two parameters the screen writer gives (the others are 0). Padding is removed afterwards.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/host/host_terminfo.h"

namespace kivo {

namespace {

class Expander {
 public:
  Expander(std::string_view cap, int first, int second) : cap_(cap) {
    params_[0] = first;
    params_[1] = second;
  }

  std::string Run() {
    while (at_ < cap_.size()) {
      const char c = cap_[at_++];
      if (c != '%' || at_ >= cap_.size()) {
        out_ += c;
        continue;
      }
      Step(cap_[at_++]);
    }
    return out_;
  }

 private:
  void Push(int value) {
    if (depth_ < kDepth) stack_[depth_++] = value;
  }
  int Pop() { return depth_ > 0 ? stack_[--depth_] : 0; }

  // One % operation; the character after the % has been taken.
  void Step(char op) {
    switch (op) {
      case '%':
        out_ += '%';
        return;
      case 'c': {
        // A NUL would end the capability where it is kept as a C string: it goes out as
        // 0x80, which a 7-bit terminal takes as NUL, as the terminal library sends it.
        const char c = static_cast<char>(Pop());
        out_ += c == '\0' ? '\x80' : c;
        return;
      }
      case 'p':
        if (at_ < cap_.size() && cap_[at_] >= '1' && cap_[at_] <= '9')
          Push(params_[cap_[at_] - '1']);
        ++at_;
        return;
      case 'P':
      case 'g':
        Variable(op == 'P');
        return;
      case '\'':
        if (at_ < cap_.size()) Push(static_cast<unsigned char>(cap_[at_]));
        at_ += 2;  // the character and the closing quote
        return;
      case '{':
        Constant();
        return;
      case 'l':
        Pop();
        Push(0);  // the length of a string: the parameters here are numbers
        return;
      case 'i':  // once, however often it is written
        if (!incremented_) {
          for (int i : {0, 1}) params_[i] = static_cast<int>(static_cast<unsigned>(params_[i]) + 1);
        }
        incremented_ = true;
        return;
      case '?':
        return;
      case 't':
        if (Pop() == 0) SkipPast(true);
        return;
      case 'e':
        SkipPast(false);  // the then part ran: leave out the else part
        return;
      case ';':
        return;
      case '!':
        Push(!Pop());
        return;
      case '~':
        Push(~Pop());
        return;
      default:
        break;
    }
    if (Binary(op)) return;
    Format(op);
  }

  bool Binary(char op) {
    static constexpr std::string_view kOps = "+-*/m&|^=<>AO";
    if (kOps.find(op) == std::string_view::npos) return false;
    const int b = Pop(), a = Pop();
    switch (op) {
      case '+':
        Push(static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)));
        break;
      case '-':
        Push(static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b)));
        break;
      case '*':
        Push(static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)));
        break;
      case '/':
        Push(b != 0 && !(a == -2147483647 - 1 && b == -1) ? a / b : 0);
        break;
      case 'm':
        Push(b != 0 && b != -1 ? a % b : 0);
        break;
      case '&':
        Push(a & b);
        break;
      case '|':
        Push(a | b);
        break;
      case '^':
        Push(a ^ b);
        break;
      case '=':
        Push(a == b);
        break;
      case '<':
        Push(a < b);
        break;
      case '>':
        Push(a > b);
        break;
      case 'A':
        Push(a && b);
        break;
      case 'O':
        Push(a || b);
        break;
    }
    return true;
  }

  void Variable(bool set) {
    if (at_ >= cap_.size()) return;
    const char name = cap_[at_++];
    int* slot = nullptr;
    if (name >= 'a' && name <= 'z') slot = &dynamic_[name - 'a'];
    if (name >= 'A' && name <= 'Z') slot = &fixed_[name - 'A'];
    if (slot == nullptr) return;
    if (set)
      *slot = Pop();
    else
      Push(*slot);
  }

  void Constant() {
    unsigned value = 0;  // a constant too large wraps rather than overflows
    while (at_ < cap_.size() && cap_[at_] >= '0' && cap_[at_] <= '9')
      value = value * 10 + static_cast<unsigned>(cap_[at_++] - '0');
    if (at_ < cap_.size() && cap_[at_] == '}') ++at_;
    Push(static_cast<int>(value));
  }

  // Skips to the else part (%e, for a false condition) or past the end (%;) of the current
  // conditional, stepping over nested ones.
  void SkipPast(bool toElse) {
    int nesting = 0;
    while (at_ + 1 < cap_.size() || (at_ < cap_.size() && cap_[at_] != '%')) {
      if (cap_[at_] != '%') {
        ++at_;
        continue;
      }
      const char op = cap_[at_ + 1];
      at_ += 2;
      if (op == '?') {
        ++nesting;
      } else if (op == ';') {
        if (nesting-- == 0) return;
      } else if (op == 'e' && toElse && nesting == 0) {
        return;
      }
    }
    at_ = cap_.size();
  }

  // %[[:]flags][width[.precision]][doxXs]: a number printed as printf would.
  void Format(char first) {
    std::string conversionText = "%";
    size_t p = at_ - 1;
    if (first == ':') ++p;
    while (p < cap_.size() && std::string_view("-+# ").find(cap_[p]) != std::string_view::npos)
      conversionText += cap_[p++];
    while (p < cap_.size() && ((cap_[p] >= '0' && cap_[p] <= '9') || cap_[p] == '.'))
      conversionText += cap_[p++];
    if (p >= cap_.size()) return;
    const char conversion = cap_[p];
    at_ = p + 1;
    if (std::string_view("doxX").find(conversion) == std::string_view::npos) return;
    conversionText += conversion;
    char text[64];
    const int n = std::snprintf(text, sizeof text, conversionText.c_str(), Pop());
    if (n > 0) out_.append(text, std::min(static_cast<size_t>(n), sizeof text - 1));
  }

  static constexpr int kDepth = 20;
  std::string_view cap_;
  size_t at_ = 0;
  std::string out_;
  int params_[9] = {};
  int stack_[kDepth] = {};
  int depth_ = 0;
  bool incremented_ = false;
  int dynamic_[26] = {};
  int fixed_[26] = {};
};

}  // namespace

std::string ExpandCap(const std::string& cap, int first, int second) {
  if (cap.empty()) return "";
  return WithoutPadding(Expander(cap, first, second).Run());
}

}  // namespace kivo
