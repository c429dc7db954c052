// The document view and its read-ahead window.
#pragma once

#include <string_view>

#include "program/program.h"

namespace kivo {

int16_t ViewDocument(Program& p, int16_t startLine);

// The window's size: the free string space less 12,000 bytes, from 6,000 to 25,000 bytes.
int32_t WindowSize(const Program& p);
// Makes sure the window holds the top line; returns the index (from 1) of its first
// character in windowBytes.
int32_t WindowLookup(Program& p);

// The text of line i out of the window, given the running index q (advanced past the line).
std::string_view LineFromWindow(const Program& p, int i, int32_t& q);

}  // namespace kivo
