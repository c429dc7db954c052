// The terminfo parameter language as tparm runs it: %p pushes a parameter, %d %o %x %X %c
// pop and print, %{n} and %'c' push constants, %i adds one to the first two parameters,
// arithmetic, bit and comparison operators pop two and push one, %? %t %e %; choose, %Pa
// and %ga keep values for the call. A popped empty stack is 0, a %c of 0 prints 0200, and a
// second %i does nothing.
#include "platform/host/host_tparm.h"

#include <cstdint>

namespace kivo {

namespace {

class Stack {
 public:
  void Push(int v) {
    if (size_ < kDepth) values_[size_++] = v;
  }
  int Pop() { return size_ > 0 ? values_[--size_] : 0; }

 private:
  static constexpr int kDepth = 20;  // tparm's own depth
  int values_[kDepth] = {};
  int size_ = 0;
};

// A number as printf prints it with "%<width>d" (or o, x, X), "%0<width>d" with zeros.
void AppendNumber(std::string& out, bool negative, unsigned magnitude, unsigned base, bool capitals,
                  int width, bool zeros) {
  char digits[16];
  int n = 0;
  const char* set = capitals ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = set[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  const int pad = width - n - (negative ? 1 : 0);
  if (!zeros)
    for (int i = 0; i < pad; ++i) out += ' ';
  if (negative) out += '-';
  if (zeros)
    for (int i = 0; i < pad; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

// Skips past the %e (when elseToo) or %; that closes the part begun before i, nested
// conditionals jumped over whole; returns the index after it.
size_t SkipPart(std::string_view cap, size_t i, bool elseToo) {
  int depth = 0;
  while (i < cap.size()) {
    if (cap[i] != '%' || i + 1 >= cap.size()) {
      ++i;
      continue;
    }
    char c = cap[i + 1];
    i += 2;
    if (c == '?') {
      ++depth;
    } else if (c == ';') {
      if (depth == 0) return i;
      --depth;
    } else if (c == 'e' && elseToo && depth == 0) {
      return i;
    }
  }
  return i;
}

}  // namespace

bool ExpandParameters(std::string_view cap, int p1, int p2, std::string& out) {
  int params[9] = {p1, p2};
  int variables[26] = {};
  bool incremented = false;
  Stack stack;
  std::string text;
  size_t i = 0;
  while (i < cap.size()) {
    char c = cap[i++];
    if (c != '%') {
      text += c;
      continue;
    }
    if (i >= cap.size()) break;
    c = cap[i++];
    switch (c) {
      case '%':
        text += '%';
        break;
      case 'p':
        if (i >= cap.size() || cap[i] < '1' || cap[i] > '9') return false;
        stack.Push(params[cap[i++] - '1']);
        break;
      case 'P':
      case 'g':
        if (i >= cap.size() || cap[i] < 'a' || cap[i] > 'z') return false;  // static: tparm's
        if (c == 'P')
          variables[cap[i++] - 'a'] = stack.Pop();
        else
          stack.Push(variables[cap[i++] - 'a']);
        break;
      case '\'':
        if (i + 1 >= cap.size() || cap[i + 1] != '\'') return false;
        stack.Push(static_cast<unsigned char>(cap[i]));
        i += 2;
        break;
      case '{': {
        int value = 0;
        while (i < cap.size() && cap[i] >= '0' && cap[i] <= '9')
          value = value * 10 + (cap[i++] - '0');
        if (i >= cap.size() || cap[i] != '}') return false;
        ++i;
        stack.Push(value);
        break;
      }
      case 'i':
        // Once a call, however often it is written.
        if (!incremented) {
          ++params[0];
          ++params[1];
          incremented = true;
        }
        break;
      case 'c': {
        int v = stack.Pop();
        text += v == 0 ? '\200' : static_cast<char>(v);
        break;
      }
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '<':
      case '>':
      case 'A':
      case 'O': {
        int y = stack.Pop();
        int x = stack.Pop();
        int64_t r = 0;
        switch (c) {
          case '+':
            r = int64_t{x} + y;
            break;
          case '-':
            r = int64_t{x} - y;
            break;
          case '*':
            r = int64_t{x} * y;
            break;
          case '/':
            r = y != 0 ? x / y : 0;
            break;
          case 'm':
            r = y != 0 ? x % y : 0;
            break;
          case '&':
            r = x & y;
            break;
          case '|':
            r = x | y;
            break;
          case '^':
            r = x ^ y;
            break;
          case '=':
            r = x == y;
            break;
          case '<':
            r = x < y;
            break;
          case '>':
            r = x > y;
            break;
          case 'A':
            r = x != 0 && y != 0;
            break;
          default:
            r = x != 0 || y != 0;
            break;
        }
        stack.Push(static_cast<int>(r));
        break;
      }
      case '!':
        stack.Push(!stack.Pop());
        break;
      case '~':
        stack.Push(~stack.Pop());
        break;
      case '?':
      case ';':
        break;
      case 't':
        if (stack.Pop() == 0) i = SkipPart(cap, i, true);
        break;
      case 'e':
        i = SkipPart(cap, i, false);
        break;
      default: {
        // A number printed: %d %o %x %X, with a width that zeros or blanks fill.
        bool zeros = false;
        int width = 0;
        if (c == '0') {
          zeros = true;
          if (i >= cap.size()) return false;
          c = cap[i++];
        }
        while (c >= '0' && c <= '9') {
          width = width * 10 + (c - '0');
          if (i >= cap.size()) return false;
          c = cap[i++];
        }
        int v = stack.Pop();
        if (c == 'd') {
          unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
          AppendNumber(text, v < 0, magnitude, 10, false, width, zeros);
        } else if (c == 'o' || c == 'x' || c == 'X') {
          AppendNumber(text, false, static_cast<unsigned>(v), c == 'o' ? 8 : 16, c == 'X', width,
                       zeros);
        } else {
          return false;  // strings, flags, precision, %l: tparm's
        }
        break;
      }
    }
  }
  // What tparm gives is a C string: it ends at a NUL that a %c made.
  out.append(text, 0, text.find('\0'));
  return true;
}

void DropDefaultParameters(std::string& e) {
  if (e.size() < 4 || e[0] != '\x1b' || e[1] != '[') return;
  const char final = e.back();
  for (size_t k = 2; k + 1 < e.size(); ++k)
    if ((e[k] < '0' || e[k] > '9') && e[k] != ';') return;
  std::string_view params(e.data() + 2, e.size() - 3);
  if (final == 'H' || final == 'f') {
    if (params == "1;1" || params == "1") {
      e = std::string("\x1b[") + final;
    } else if (params.size() > 2 && params.substr(params.size() - 2) == ";1" &&
               params.find(';') == params.size() - 2) {
      e.erase(e.size() - 3, 2);
    }
    return;
  }
  if (params == "1" && std::string_view("ABCDEFGSTLMPX@`dZb").find(final) != std::string_view::npos)
    e.erase(2, 1);
}

}  // namespace kivo
