// The near heap of the DOS build: new and delete over the data segment's free part.
#pragma once

#include <cstdint>

namespace kivo {

// The largest block new could hand out now, in bytes.
uint32_t LargestFreeBlock();

}  // namespace kivo
