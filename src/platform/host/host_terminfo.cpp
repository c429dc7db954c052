// Terminfo capabilities read into plain strings. Padding ("$<5>") is removed: terminals that
// need delays are not driven at such speeds any more.
#include "platform/host/host_terminfo.h"

// term.h defines many lower-case macros (lines, columns, bell, ...): it comes last, and the
// code below uses only the functions.
#include <term.h>

namespace kivo {

namespace {

std::string WithoutPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Str(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return WithoutPadding(value);
}

}  // namespace

bool LoadTerminalCaps(const char* term, int fd, TerminalCaps& caps) {
  int error = 0;
  if (setupterm(term, fd, &error) != 0) return false;
  caps = TerminalCaps{};
  caps.cup = Str("cup");
  if (caps.cup.empty()) return false;
  caps.hpa = Str("hpa");
  caps.vpa = Str("vpa");
  caps.cuf = Str("cuf");
  caps.cub = Str("cub");
  caps.cud = Str("cud");
  caps.cuu = Str("cuu");
  caps.cuf1 = Str("cuf1");
  caps.cub1 = Str("cub1");
  caps.cud1 = Str("cud1");
  caps.cuu1 = Str("cuu1");
  caps.cr = Str("cr");
  caps.home = Str("home");
  caps.clear = Str("clear");
  caps.csr = Str("csr");
  caps.ind = Str("ind");
  caps.indn = Str("indn");
  caps.ri = Str("ri");
  caps.rin = Str("rin");
  caps.el = Str("el");
  caps.ech = Str("ech");
  caps.sgr0 = Str("sgr0");
  caps.op = Str("op");
  caps.setaf = Str("setaf");
  caps.setab = Str("setab");
  caps.bold = Str("bold");
  caps.blink = Str("blink");
  caps.rev = Str("rev");
  caps.smacs = Str("smacs");
  caps.rmacs = Str("rmacs");
  caps.civis = Str("civis");
  caps.cnorm = Str("cnorm");
  caps.bel = Str("bel");
  std::string acsc = Str("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    unsigned char letter = static_cast<unsigned char>(acsc[i]);
    if (letter < 128) caps.acs[letter] = acsc[i + 1];
  }
  caps.colors = tigetnum("colors");
  if (caps.setaf.empty() || caps.setab.empty() || caps.colors < 8) caps.colors = 0;
  caps.height = tigetnum("lines");
  caps.width = tigetnum("cols");
  caps.bce = tigetflag("bce") > 0;
  caps.am = tigetflag("am") > 0;
  caps.xenl = tigetflag("xenl") > 0;
  return true;
}

std::string ExpandCap(const std::string& cap, int first, int second) {
  if (cap.empty()) return "";
  const char* text = tiparm(cap.c_str(), first, second);
  return text == nullptr ? std::string() : WithoutPadding(text);
}

std::string KeyCap(const char* name) {
  return Str(name);
}

}  // namespace kivo
