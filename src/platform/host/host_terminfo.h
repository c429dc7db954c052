// The terminal's capabilities from its terminfo entry, read by the viewer itself once into
// plain strings without padding; only this file and its sources know terminfo.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kivo {

struct TerminalCaps {
  // Moves: cup (row, column from 0), hpa/vpa (from 0), cuf/cub/cud/cuu (a count), the
  // one-step forms, carriage return and home.
  std::string cup, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cud1, cuu1, cr, home;
  // Screen: clear, scroll region (top, bottom from 0), scrolls (ind/ri one line at the
  // region's edge, indn/rin a count), erase to the row's end and erase of a count.
  std::string clear, csr, ind, indn, ri, rin, el, ech;
  // Pen: reset, colours (an index), bold, blink, reverse, the line-drawing set.
  std::string sgr0, op, setaf, setab, bold, blink, rev, smacs, rmacs;
  std::string civis, cnorm, bel;
  // The line-drawing letters (VT100 'q', 'x', 'l', ...) to the terminal's own; 0: none.
  std::array<char, 128> acs{};
  int colors = 0;
  int height = 0, width = 0;  // the size terminfo gives, for when the terminal tells none
  bool bce = false;           // an erase takes the current background
  bool am = false;            // writing the last column wraps
  bool xenl = false;          // ... only with the next character
  bool plain = false;         // no entry was found: the plain ANSI description
};

// Reads the capabilities of the terminal type (nullptr: TERM) for the terminal on fd, from
// the compiled entry in $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo
// or /usr/share/terminfo. A type without an entry anywhere is driven as a plain ANSI terminal
// (caps.plain). False when TERM is unset or empty, or names a terminal that cannot place the
// cursor (dumb).
bool LoadTerminalCaps(const char* term, int fd, TerminalCaps& caps);

// A parametrised capability filled in (the terminfo stack language), padding removed; "" for
// an empty one.
std::string ExpandCap(const std::string& cap, int first, int second = 0);

// A capability without its padding ("$<5>", "$<2*/>").
std::string WithoutPadding(std::string_view text);

// A key's sequence (kcuu1, kf1, ...), "" when the terminal has none. Only after a load.
std::string KeyCap(const char* name);

}  // namespace kivo
