// The top bar: its plain line, and the mouse form's buttons, each a label and the command a
// click on it gives. The mouse form's text and every button's columns come from that one
// table: "== ", the labels one blank apart, " ==", a button on the columns of its label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/machine.h"

namespace kivo {

namespace top_bar {

struct Button {
  std::string_view label;
  int16_t code;
};

// "[Alt-D]" gives Alt-C (both copy); the blank after "[F3]" is F3's too.
inline constexpr Button kButtons[] = {
    {"[F1=Help]", kKeyF1}, {"[Esc]", kKeyEsc},   {"[Alt-M]", kKeyAltM}, {"[Alt-B]", kKeyAltB},
    {"[Alt-D]", kKeyAltC}, {"[PgUp]", kKeyPgUp}, {"[PgDn]", kKeyPgDn},  {"[Find]", 'f'},
    {"[F3] ", kKeyF3},     {"\x1b", kKeyLeft},   {"\x1a", kKeyRight},   {"\x18", kKeyUp},
    {"\x19", kKeyDown},
};
inline constexpr std::string_view kOpening = "== ";
inline constexpr std::string_view kClosing = " ==";
inline constexpr size_t kSeparator = 1;  // the blank between two labels

// The first column (from 1) of button i.
constexpr int FirstColumn(size_t i) {
  size_t column = kOpening.size() + 1;
  for (size_t k = 0; k < i; ++k) column += kButtons[k].label.size() + kSeparator;
  return static_cast<int>(column);
}

struct Text {
  char bytes[kColumns + 1] = {};
};

constexpr Text MouseText() {
  Text t;
  size_t at = 0;
  auto put = [&t, &at](std::string_view s) {
    for (char c : s) t.bytes[at++] = c;
  };
  put(kOpening);
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    if (i > 0) put(" ");
    put(kButtons[i].label);
  }
  put(kClosing);
  return t;
}

inline constexpr Text kMouse = MouseText();
static_assert(std::string_view(kMouse.bytes).size() == kColumns, "the bar fills its row");

}  // namespace top_bar

// The top bar's text in its 80 columns: the buttons with a mouse, else the plain line.
inline constexpr std::string_view kMouseTopBar(top_bar::kMouse.bytes, kColumns);
inline constexpr std::string_view kPlainTopBar =
    "== Press F1 for Help, Esc to Quit ==============================================";
static_assert(kPlainTopBar.size() == kColumns, "the bar fills its row");

// The command of a left click on row 1 at that column (the mouse form of the top bar).
int16_t TopBarCommand(int column);

}  // namespace kivo
