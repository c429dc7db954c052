// UTF-8 decoding, one sequence at a time: the one rule the viewer's UTF-8 files and configqz's
// documents are read by, so that both see the same characters in the same bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace kivo {

// Decodes the well-formed UTF-8 sequence at text[at] into ch and returns its length; 0 for a
// byte that begins none (invalid, overlong, cut short, a surrogate, past U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& ch);

}  // namespace kivo
