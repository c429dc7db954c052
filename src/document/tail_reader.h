// Reading the executable tail through the DOS file services: exact reads that end the run
// with "Illegal function call" when the file has too few bytes, and the walk to a tail block.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace kivo {

// Reads count bytes at a 0-based offset of an open file; too few is the run-time failure.
std::string ReadExact(Machine& m, int handle, int64_t offset, int32_t count);
// The same into bytes, which hold count.
void ReadExactInto(Machine& m, int handle, int64_t offset, char* bytes, int32_t count);

// The MZ rule on the first six bytes of the open file, whatever its signature says.
int64_t MzHeaderImageLength(Machine& m, int handle);

// The 0-based offset of tail block k (from 1) of the open executable.
int64_t TailBlockOffset(Machine& m, int handle, int k);

}  // namespace kivo
