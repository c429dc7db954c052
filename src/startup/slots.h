// The four configuration slots: fixed-width fields between markers, stored in the executable
// image and rewritten in place by configqz.
#pragma once

#include <string>
#include <string_view>

#include "startup/program.h"

namespace kivo {

// The slots as built into this executable, read at run time (never folded by the compiler).
StoredSlots BuiltInSlots();

// Field values, by the readers' rules: name trimmed on both sides, title and date trimmed on
// the right, defaults whole.
std::string NameFromSlot(std::string_view slot);
std::string TitleFromSlot(std::string_view slot);
std::string DateFromSlot(std::string_view slot);
std::string DefaultsFromSlot(std::string_view slot);

}  // namespace kivo
