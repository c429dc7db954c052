// Slot options to fields. A value that does not fit its field is refused, never cut: the
// viewer would show something other than what was asked for.
#include "configqz/slot_values.h"

#include "configqz/text_codec.h"

namespace configqz {

std::string SlotOption(SlotId id) {
  return "--" + std::string(SlotFormats()[static_cast<size_t>(id)].key);
}

SlotValues SlotFieldsFromOptions(const Arguments& args) {
  SlotValues fields;
  for (int id = 0; id < kSlotCount; ++id) {
    const auto slot = static_cast<SlotId>(id);
    if (const auto value = args.Value(SlotOption(slot))) {
      const std::string bytes = ValueToCp437(*value, SlotFormats()[static_cast<size_t>(id)].key);
      fields[static_cast<size_t>(id)] = PaddedField(slot, bytes);
    }
  }
  return fields;
}

}  // namespace configqz
