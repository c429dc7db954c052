// The viewer's main loop: keys and top-bar clicks to commands.
#pragma once

#include <string_view>

#include "commands/copy.h"
#include "program/program.h"
#include "viewer/top_bar.h"

namespace kivo {

// Returns 0 (Esc), 1 (next document) or -1 (previous document).
int16_t CommandLoop(Program& p);

// The KeyCode of a keyboard string: its code, minus the scan code, or 0.
int16_t KeyCodeOf(std::string_view keyText);

}  // namespace kivo
