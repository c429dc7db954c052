// Where the running program's own load image ends, which is where its tail begins. Which
// rule a build carries is chosen by file: the host's viewer reads ELF and MZ images
// (own_image.cpp), KIVO.EXE only ever runs as an MZ program (own_image_mz.cpp).
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kivo {

// The 0-based offset of the first tail byte of the open executable; a header too short to
// read is the run-time failure of ReadExact.
int64_t OwnImageLength(Machine& m, int handle);

}  // namespace kivo
