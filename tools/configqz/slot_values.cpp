// Slot options to fields. A value that does not fit its field is refused, never cut: the
// viewer would show something other than what was asked for.
#include "configqz/slot_values.h"

#include "configqz/text_codec.h"

namespace configqz {

std::string SlotOption(SlotId id) {
  return "--" + std::string(SlotFormats()[static_cast<size_t>(id)].key);
}

SlotValues SlotFieldsFromOptions(const Arguments& args, bool strict, SlotReplacements& replaced) {
  SlotValues fields;
  for (int id = 0; id < kSlotCount; ++id) {
    const auto slot = static_cast<SlotId>(id);
    const auto index = static_cast<size_t>(id);
    if (const auto value = args.Value(SlotOption(slot))) {
      const std::string bytes =
          ValueToCp437(*value, SlotFormats()[index].key, strict ? nullptr : &replaced[index]);
      fields[index] = PaddedField(slot, bytes);
    }
  }
  return fields;
}

void ReportSlotReplacements(const SlotReplacements& replaced, std::string_view command,
                            std::ostream& err) {
  for (int id = 0; id < kSlotCount; ++id) {
    const auto index = static_cast<size_t>(id);
    ReportReplacements(replaced[index], command, SlotFormats()[index].key, err);
  }
}

}  // namespace configqz
