// The file specification normaliser: a typed name to a complete DOS path and a status.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace kivo {

// status: 0 sound, 1 no such drive, 2 no such directory, -1 malformed. specification and
// result may be the same string.
void EXTFSPEC(Dos& dos, const std::string& specification, const std::string& defaultExtension,
              std::string& result, int16_t& status);

}  // namespace kivo
