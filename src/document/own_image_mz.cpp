// The rule of a DOS program: DOS loads only MZ images, so the page counts of the header say
// where the load image ends. This build carries no ELF rule.
#include "document/own_image.h"
#include "document/tail_reader.h"

namespace kivo {

int64_t OwnImageLength(Machine& m, int handle) {
  return MzHeaderImageLength(m, handle);
}

}  // namespace kivo
