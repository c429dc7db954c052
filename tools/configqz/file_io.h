// Files for configqz: bounded whole-file reads, and writes that go to a temporary file in the
// target's directory and are renamed into place, so a target is either old or complete.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "configqz/output_target.h"

namespace configqz {

// The whole file, at most maxBytes long; refuses with "PATH: <reason>", and with what it is
// when it is longer. Unless anyKind, only a regular file is read: a device or a FIFO could
// hold any amount.
std::string ReadWholeFile(const std::string& path, int64_t maxBytes, std::string_view what,
                          bool anyKind = false);

// Writes the pieces, in order, as the file the target names (NewFile or ExistingFile) through
// a temporary file and rename, with that mode (umask does not apply). A new file never
// replaces one that appeared meanwhile, an existing one is replaced only while the path still
// names it. Nothing is left behind on failure.
void ReplaceFile(const OutputTarget& target, std::span<const std::string_view> pieces, mode_t mode);
void ReplaceFile(const OutputTarget& target, std::string_view bytes, mode_t mode);

// Permission bits a replacement for the target gets: those of the file there, else the
// default.
mode_t ReplacementMode(const OutputTarget& target);

// Modification time as MM/DD/YY HH:MM in local time.
std::string ModificationDate(const std::string& path);

// The time now as MM/DD/YY HH:MM in local time.
std::string CurrentDate();

// Permission bits a new plain file gets: 0666 less the umask.
mode_t DefaultFileMode();

// The directory this program was started from (its /proc/self/exe).
std::string ProgramDirectory();

std::string BaseName(const std::string& path);

}  // namespace configqz
