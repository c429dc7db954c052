// The four configuration slots as configqz sees them in a file: an opening marker that occurs
// once in the load image, a fixed-width field, a closing marker. Rewriting never changes a
// slot's length or its markers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace configqz {

enum SlotId { kNameSlot, kTitleSlot, kDateSlot, kDefaultsSlot, kSlotCount };

struct SlotFormat {
  const char* key;  // "name", "title", "date", "defaults"
  std::string_view opening;
  size_t fieldWidth;
  std::string_view closing;
  size_t Total() const { return opening.size() + fieldWidth + closing.size(); }
};

const std::array<SlotFormat, kSlotCount>& SlotFormats();

// Where one slot's opening marker was found in a load image.
struct SlotSearch {
  int count = 0;           // occurrences of the opening marker (overlapping ones count too)
  size_t firstOffset = 0;  // of the first occurrence
  int wholeCount = 0;      // occurrences that begin a whole slot: closing marker in place
  size_t wholeOffset = 0;  // of the first whole slot
};

SlotSearch FindSlot(std::string_view image, const SlotFormat& format);

// Offsets of all four slots; refuses, naming the file and the marker, unless each opening
// marker occurs exactly once and begins a whole slot. With allowStray, a marker that also
// occurs elsewhere is accepted when exactly one of its occurrences begins a whole slot (a
// sanitizer build's type names hold ">>>>", for instance).
std::array<size_t, kSlotCount> LocateSlots(std::string_view image, std::string_view label,
                                           bool allowStray = false);

// The field of a slot stored at offset, markers dropped.
std::string SlotField(std::string_view image, size_t offset, const SlotFormat& format);

// The value as the viewer takes it: name trimmed both sides, title and date on the right,
// defaults whole.
std::string SlotValue(SlotId id, std::string_view field);

// A value (already code page 437) padded with blanks to the field width. Refuses a value
// longer than the field, naming the limit.
std::string PaddedField(SlotId id, std::string_view value);

// Values to write; a slot without a value keeps its field.
using SlotValues = std::array<std::optional<std::string>, kSlotCount>;

// Writes the fields into image at the located offsets, then checks that no value has put
// another opening marker into the image.
void WriteSlots(std::string& image, const std::array<size_t, kSlotCount>& offsets,
                const SlotValues& fields);

}  // namespace configqz
