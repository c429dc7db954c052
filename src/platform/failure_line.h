// The line a run-time failure prints, shared by the host and the DOS runtimes (the scripted
// machine hands the failure to the test instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

// The longest line, with a text and a module name of 40 characters each at most.
constexpr size_t kFailureLineSize = 40 + 11 + 40 + 17 + 4;

// "<text> in module <module> at address 1000:<place as four hex digits>"
std::string FailureLine(std::string_view text, std::string_view module, uint16_t place);
// The same line into out, which holds kFailureLineSize characters, without taking memory;
// the number of characters written. A longer text or module name is cut at 40.
size_t FormatFailureLine(char* out, std::string_view text, std::string_view module, uint16_t place);

}  // namespace kivo
