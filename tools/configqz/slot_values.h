// Turning the slot options of make and set (--name, --title, --date, --defaults) into fields
// ready to write: converted to code page 437, checked against their widths, blank-padded.
#pragma once

#include <ostream>
#include <string_view>

#include "configqz/arguments.h"
#include "configqz/replacements.h"
#include "configqz/slot_patch.h"

namespace configqz {

// The option that sets each slot: "--name", "--title", "--date", "--defaults".
std::string SlotOption(SlotId id);

// What was written as its nearest text in each slot's value.
using SlotReplacements = std::array<Replacements, kSlotCount>;

// Fields for the slot options present in args; the others stay unset. A character without a
// glyph becomes its nearest text, counted in replaced, unless strict refuses it.
SlotValues SlotFieldsFromOptions(const Arguments& args, bool strict, SlotReplacements& replaced);

// One report a slot whose value had characters replaced ("configqz: set: title: replaced ...").
void ReportSlotReplacements(const SlotReplacements& replaced, std::string_view command,
                            std::ostream& err);

}  // namespace configqz
