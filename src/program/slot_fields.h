// The values held by the four configuration slots. A stored slot is its opening marker, a
// fixed-width field and its closing marker; these read the field by each slot's rule.
#pragma once

#include <string>
#include <string_view>

namespace kivo {

// Name trimmed on both sides, title and date trimmed on the right, defaults whole.
std::string NameFromSlot(std::string_view slot);
std::string TitleFromSlot(std::string_view slot);
std::string DateFromSlot(std::string_view slot);
std::string DefaultsFromSlot(std::string_view slot);

}  // namespace kivo
