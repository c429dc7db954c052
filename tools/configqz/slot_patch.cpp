// Finding, reading and rewriting the configuration slots inside a load image. Only the load
// image is ever searched, so a document that quotes a marker is never touched.
#include "configqz/slot_patch.h"

#include "configqz/failure.h"

namespace configqz {

// Keeps the markers and width of each slot in one table and builds searching, reading and writing
// on it; rows are indexed by SlotId, so they must stay in the order of that enum. LocateSlots
// turns an image into offsets or refuses, and WriteSlots takes those offsets with fields that
// PaddedField has brought to full width. SlotField and SlotValue go the other way, from stored
// bytes to a value.
const std::array<SlotFormat, kSlotCount>& SlotFormats() {
  static const std::array<SlotFormat, kSlotCount> rules = {{
      {"name", "<0>=<<", 8, ">>"},
      {"title", "<1>=<<", 30, ">>"},
      {"date", "<2>=<<", 14, ">>"},
      {"defaults", ">>>>", 20, "<<<<"},
  }};
  return rules;
}

SlotSearch FindSlot(std::string_view image, const SlotFormat& format) {
  SlotSearch found;
  // Stepping by one byte finds overlapping markers: ">>>>>" holds ">>>>" at 0 and at 1, which
  // counts as two.
  for (size_t at = image.find(format.opening); at != std::string_view::npos;
       at = image.find(format.opening, at + 1)) {
    if (found.count++ == 0) found.firstOffset = at;
    const size_t end = at + format.Total();
    // For a name slot at 100 the total is 6 + 8 + 2 = 16, so the closing marker must fill bytes
    // 114 and 115. The size test comes first because a slot cut off by the end of the image would
    // make substr throw or compare too little.
    const bool whole = end <= image.size() && image.substr(end - format.closing.size(),
                                                           format.closing.size()) == format.closing;
    if (whole && found.wholeCount++ == 0) found.wholeOffset = at;
  }
  return found;
}

std::array<size_t, kSlotCount> LocateSlots(std::string_view image, std::string_view label,
                                           bool allowStray) {
  std::array<size_t, kSlotCount> offsets{};
  for (int id = 0; id < kSlotCount; ++id) {
    const SlotFormat& format = SlotFormats()[static_cast<size_t>(id)];
    const SlotSearch found = FindSlot(image, format);
    const std::string marker =
        "opening marker \"" + std::string(format.opening) + "\" of the " + format.key + " slot";
    if (found.count == 0) {
      Refuse(std::string(label) + ": " + marker +
             " not found in the load image: not a KIVO viewer");
    }
    // With allowStray, three markers of which one begins a whole slot pass; none or two whole
    // slots are still refused, as the right one could not be told.
    if (found.count > 1 && !(allowStray && found.wholeCount == 1)) {
      Refuse(std::string(label) + ": " + marker + " occurs " + std::to_string(found.count) +
             " times in the load image; it must occur exactly once" +
             (found.wholeCount == 1 ? " (one begins a whole slot: --allow-stray-markers)" : ""));
    }
    // Reached with no whole slot just when the marker occurs once, so firstOffset names that
    // single place.
    if (found.wholeCount == 0) {
      Refuse(std::string(label) + ": the " + format.key + " slot at offset " +
             std::to_string(found.firstOffset) + " does not end in \"" +
             std::string(format.closing) + "\" " + std::to_string(format.Total()) + " bytes on");
    }
    // The whole slot's offset, since a stray marker may stand before it.
    offsets[static_cast<size_t>(id)] = found.wholeOffset;
  }
  return offsets;
}

// Checks nothing itself: offset must be one that LocateSlots returned for this image.
std::string SlotField(std::string_view image, size_t offset, const SlotFormat& format) {
  return std::string(image.substr(offset + format.opening.size(), format.fieldWidth));
}

std::string SlotValue(SlotId id, std::string_view field) {
  if (id == kDefaultsSlot) return std::string(field);
  const size_t end = field.find_last_not_of(' ');
  // A blank field ends here, so the search for the first nonblank below always finds one.
  if (end == std::string_view::npos) return {};
  field = field.substr(0, end + 1);
  if (id == kNameSlot) field.remove_prefix(field.find_first_not_of(' '));
  return std::string(field);
}

std::string PaddedField(SlotId id, std::string_view value) {
  const SlotFormat& format = SlotFormats()[static_cast<size_t>(id)];
  // Counts converted bytes, not typed characters: 28 letters and a euro sign written as "EUR" make
  // 31, too many for a title.
  if (value.size() > format.fieldWidth) {
    Refuse(std::string(format.key) + " is " + std::to_string(value.size()) +
           " characters long; the " + format.key + " field holds at most " +
           std::to_string(format.fieldWidth));
  }
  std::string field(value);
  field.resize(format.fieldWidth, ' ');
  return field;
}

void WriteSlots(std::string& image, const std::array<size_t, kSlotCount>& offsets,
                const SlotValues& fields) {
  // Counted before writing because accepted stray markers can make the right number more than one.
  std::array<int, kSlotCount> before{};
  for (int id = 0; id < kSlotCount; ++id) {
    before[static_cast<size_t>(id)] = FindSlot(image, SlotFormats()[static_cast<size_t>(id)]).count;
  }
  for (int id = 0; id < kSlotCount; ++id) {
    const auto& field = fields[static_cast<size_t>(id)];
    if (!field) continue;
    const SlotFormat& format = SlotFormats()[static_cast<size_t>(id)];
    // The field must have exactly fieldWidth bytes, or the offsets of later slots would shift.
    image.replace(offsets[static_cast<size_t>(id)] + format.opening.size(), format.fieldWidth,
                  *field);
  }
  // Searches the whole image again because a marker can form across a field's edge: a defaults
  // value starting with ">" after ">>>>" raises the count from 1 to 2. The image is already
  // changed when this refuses, so the caller must discard it.
  for (int id = 0; id < kSlotCount; ++id) {
    const SlotFormat& format = SlotFormats()[static_cast<size_t>(id)];
    if (FindSlot(image, format).count != before[static_cast<size_t>(id)]) {
      Refuse("the values given would put the opening marker \"" + std::string(format.opening) +
             "\" into the load image a second time");
    }
  }
}

}  // namespace configqz
