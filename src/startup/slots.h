// The four configuration slots: fixed-width fields between markers, stored in the executable
// image and rewritten in place by configqz.
#pragma once

#include "program/program.h"

namespace kivo {

// The slots as built into this executable, read at run time (never folded by the compiler).
StoredSlots BuiltInSlots();

}  // namespace kivo
