// Files for configqz: whole-file reads, and writes that go to a temporary file in the
// target's directory and are renamed into place, so a target is either old or complete.
#pragma once

#include <sys/types.h>

#include <string>

namespace configqz {

// The whole file; refuses with "PATH: <reason>".
std::string ReadWholeFile(const std::string& path);

// Everything on standard input; refuses with "standard input: <reason>".
std::string ReadStandardInput();

// Writes bytes to path through a temporary file and rename, with that mode (umask does not
// apply). Nothing is left behind on failure.
void ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode);

// True when both paths name one existing file.
bool SameFile(const std::string& a, const std::string& b);

// The path a symbolic link leads to, so that replacing a file keeps the link; path itself
// when it is no link or cannot be resolved.
std::string ResolvedPath(const std::string& path);

// Permission bits of an existing file; refuses when it cannot be examined.
mode_t FileMode(const std::string& path);

// Permission bits a replacement for path gets: those of the file there, else the default.
mode_t ReplacementMode(const std::string& path);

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
