// The line a run-time failure prints, shared by every platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

// "<text> in module <module> at address 1000:<place as four hex digits>"
std::string FailureLine(std::string_view text, std::string_view module, uint16_t place);

}  // namespace kivo
