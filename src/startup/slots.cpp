// The configuration slots as built into the image. All four lie together in one record;
// each opening marker occurs once in the executable, so configqz finds and rewrites them.
// They are read through a volatile pointer so that what the file holds at run time is what
// the program sees, never a value the compiler folded in.
#include "startup/slots.h"

#include <cstddef>

namespace kivo {

namespace {

struct SlotImage {
  char name[17];
  char title[39];
  char date[23];
  char defaults[29];
};

// Lengths without the terminating NUL: 16, 38, 22 and 28.
extern const SlotImage kSlotImage;
const SlotImage kSlotImage = {
    "<0>=<<KIVO    >>",
    "<1>=<<KIVO User's Guide             >>",
    "<2>=<<01/01/26 00:00>>",
    ">>>>/-MONO /PLPT1: . ***<<<<",
};

std::string ReadSlot(const char* slot, size_t length) {
  const volatile char* source = slot;
  std::string out(length, ' ');
  for (size_t i = 0; i < length; ++i) out[i] = source[i];
  return out;
}

}  // namespace

StoredSlots BuiltInSlots() {
  StoredSlots s;
  s.name = ReadSlot(kSlotImage.name, sizeof kSlotImage.name - 1);
  s.title = ReadSlot(kSlotImage.title, sizeof kSlotImage.title - 1);
  s.date = ReadSlot(kSlotImage.date, sizeof kSlotImage.date - 1);
  s.defaults = ReadSlot(kSlotImage.defaults, sizeof kSlotImage.defaults - 1);
  return s;
}

}  // namespace kivo
