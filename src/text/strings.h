// Small string operations. The in-place ones never change a string's length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

// Position (from 1) of the last occurrence of pattern in text, 0 when none.
void RINSTR(std::string_view text, std::string_view pattern, int16_t& result);
void ReverseText(std::string& s);
void DeleteCharAt(std::string& s, int16_t position);
void InsertSpaceAt(std::string& s, int16_t position);

}  // namespace kivo
