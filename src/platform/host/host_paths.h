// The drive map, 8.3 names with aliases, and DOS-to-host path resolution. An entry's DOS name
// depends only on the names in its directory, so the same listing always gives the same aliases.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

struct DriveMap {
  std::map<char, std::string> roots;  // letter -> absolute host directory ("/" or no trailing /)
  char currentDrive = 'C';
  // Each drive's current directory: host names of the levels below its root.
  std::map<char, std::vector<std::string>> currentDirectory;
};

// C: = "/" unless drivesSetting ("C=/home/x;D=/mnt/data"; an empty path unmaps) says
// otherwise; the current drive and directory then follow cwd (FollowWorkingDirectory).
DriveMap ReadDriveMap(const char* drivesSetting, const std::string& cwd);
// The drive whose root is the longest prefix of cwd becomes current, with cwd as its current
// directory; when none maps cwd, cwd becomes the root of the first free letter from C: on.
void FollowWorkingDirectory(DriveMap& map, const std::string& cwd);

// The drive whose root is the longest prefix of hostPath, 0 for none; rest gets the host names
// below that root.
char DriveOf(const DriveMap& map, const std::string& hostPath, std::vector<std::string>& rest);
// Maps hostDirectory as the first free letter from C: on; returns it, 0 when none is free.
char MapFreeDrive(DriveMap& map, const std::string& hostDirectory);

// True for a name that DOS could hold as it is, in any letter case: 1-8 characters, an
// optional extension of 1-3, of letters, digits and !#$%&'()-@^_`{}~.
bool IsValid83(std::string_view name);

struct DirectoryEntry {
  std::string hostName;
  std::string dosName;  // capitals: the name itself when valid 8.3, else an alias (MY-PRO~1.TXT)
};

// DOS names for the names of one directory. A valid 8.3 name shows in capitals unless another
// name of the directory has the same capitals; every other name, and every name of such a
// pair, gets basis~n with the smallest free n, taken in byte order of the host names. Linear
// in the number of names (after the sort).
std::vector<DirectoryEntry> AssignDosNames(std::vector<std::string> hostNames);
// The DOS name that AssignDosNames gives hostName among names, from the few names that can
// bear on it; its capitals when it is not among them.
std::string DosNameAmong(std::string_view hostName, const std::vector<std::string>& names);
// The same for a name in a host directory, read without a listing where lookups are cheaper
// (a valid 8.3 name that no other spelling shares); its capitals when the directory cannot
// be read or has no such entry.
std::string DosNameIn(const std::string& hostDirectory, std::string_view hostName);
// The entries of a host directory with their DOS names; empty when it cannot be read.
std::vector<DirectoryEntry> ListDirectory(const std::string& hostDirectory);

std::string JoinHostPath(const std::string& root, const std::vector<std::string>& names);

enum class PathStatus { kFound, kBadName, kNoDrive, kNoPath };

struct HostLocation {
  PathStatus status = PathStatus::kNoPath;
  std::string hostPath;   // what the name stands for (the last level as given when new)
  bool exists = false;    // the last level exists on the host
  bool rootForm = false;  // the name is a drive's root reached without a last name
};

// Resolves a DOS path (any case, "\" or "/") against the current drive and directory. Every
// level before the last must be an existing directory; "." and ".." are entries that a root
// does not have. A level matches the host name in exact case first, then by DOS name, then a
// host name equal ignoring case; a level written "NAME." is the name NAME, as on DOS.
// Refused characters ("|<>+,;=[] and controls) give kBadName.
HostLocation LocateHostPath(const DriveMap& map, std::string_view dosPath);
// kFound when dosDirectory ("", "C:", "\", "C:\DOCS\", "OLD") names an existing directory,
// as the directory part of a device name in a directory must.
PathStatus LocateDirectory(const DriveMap& map, std::string_view dosDirectory);

// The DOS form of a host path through the map (capitals, aliases); "" when no drive maps it.
std::string DosPathOf(const DriveMap& map, const std::string& hostPath);
// "\" and the DOS names of the drive's current directory ("\" alone for the root).
std::string DosCurrentDirectory(const DriveMap& map, char drive);

}  // namespace kivo
