// Screen composition: the whole viewer screen from the view state.
#pragma once

#include <string_view>

#include "program/program.h"

namespace kivo {

// The status line's template (FormatTemplate): the title, the date, the top line and the line
// count, the left column and the longest line. StatusLine takes the title's columns from it.
inline constexpr std::string_view kStatusTemplate =
    "==\\                           \\ \\            \\ Line #####:##### Col ####:####===";

void DrawScreen(Program& p);

}  // namespace kivo
