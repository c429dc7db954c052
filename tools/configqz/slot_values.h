// Turning the slot options of make and set (--name, --title, --date, --defaults) into fields
// ready to write: converted to code page 437, checked against their widths, blank-padded.
#pragma once

#include "configqz/arguments.h"
#include "configqz/slot_patch.h"

namespace configqz {

// The option that sets each slot: "--name", "--title", "--date", "--defaults".
std::string SlotOption(SlotId id);

// Fields for the slot options present in args; the others stay unset.
SlotValues SlotFieldsFromOptions(const Arguments& args);

}  // namespace configqz
