// Drive map, DOS names and aliases, and DOS-to-host path resolution. Nothing here writes to
// the host: it lists and stats directories only.
#include "platform/host/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "platform/dos_names.h"

namespace kivo {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// Characters a DOS name may hold besides letters and digits.
bool Dos83Character(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The cleaned upper-case characters an alias is made of; refused characters become "_".
std::string AliasPart(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '.') continue;
    char u = UpperAscii(std::string_view(&c, 1))[0];
    out += Dos83Character(u) ? u : '_';
  }
  return out;
}

std::string NormaliseRoot(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  return path;
}

std::vector<std::string> SplitHostPath(std::string_view path) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = std::min(path.find('/', i), path.size());
    if (j > i) names.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return names;
}

bool IsHostDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DriveMap ReadDriveMap(const char* drivesSetting, const std::string& cwd) {
  DriveMap map;
  map.roots['C'] = "/";
  std::string_view setting = drivesSetting ? drivesSetting : "";
  size_t i = 0;
  while (i < setting.size()) {
    size_t j = std::min(setting.find(';', i), setting.size());
    std::string_view entry = setting.substr(i, j - i);
    i = j + 1;
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    size_t equals = entry.find('=');
    if (equals != 1) continue;
    char letter = UpperAscii(entry.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') continue;
    std::string path(entry.substr(2));
    while (!path.empty() && path.back() == ' ') path.pop_back();
    if (path.empty()) {
      map.roots.erase(letter);
    } else if (path[0] == '/') {
      map.roots[letter] = NormaliseRoot(path);
    }
  }
  for (const auto& [letter, root] : map.roots) map.currentDirectory[letter] = {};
  FollowWorkingDirectory(map, cwd);
  return map;
}

void FollowWorkingDirectory(DriveMap& map, const std::string& cwd) {
  std::vector<std::string> rest;
  char drive = DriveOf(map, cwd, rest);
  if (drive == 0) {
    drive = MapFreeDrive(map, cwd);
    rest.clear();
  }
  if (drive != 0) {
    map.currentDrive = drive;
    map.currentDirectory[drive] = rest;
  } else if (!map.roots.empty() && !map.roots.count(map.currentDrive)) {
    map.currentDrive = map.roots.begin()->first;
  }
}

char DriveOf(const DriveMap& map, const std::string& hostPath, std::vector<std::string>& rest) {
  char best = 0;
  size_t bestLength = 0;
  for (const auto& [letter, root] : map.roots) {
    bool covers = root == "/" || hostPath == root ||
                  (hostPath.size() > root.size() && hostPath.compare(0, root.size(), root) == 0 &&
                   hostPath[root.size()] == '/');
    if (covers && (best == 0 || root.size() > bestLength)) {
      best = letter;
      bestLength = root.size();
    }
  }
  if (best != 0) {
    const std::string& root = map.roots.at(best);
    rest = SplitHostPath(root == "/" ? std::string_view(hostPath)
                                     : std::string_view(hostPath).substr(root.size()));
  }
  return best;
}

char MapFreeDrive(DriveMap& map, const std::string& hostDirectory) {
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    if (map.roots.count(letter)) continue;
    map.roots[letter] = NormaliseRoot(hostDirectory);
    map.currentDirectory[letter] = {};
    return letter;
  }
  return 0;
}

bool IsValid83(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;  // "NAME." is not a name
  for (char c : base)
    if (!Dos83Character(c)) return false;
  for (char c : extension)
    if (!Dos83Character(c)) return false;
  return true;
}

std::vector<DirectoryEntry> AssignDosNames(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  std::vector<DirectoryEntry> entries;
  std::set<std::string> used;
  // Plain names first: a valid 8.3 name whose capitals no other name of the directory shares.
  std::map<std::string, int> sharing;  // capitals -> how many valid 8.3 names have them
  for (const std::string& name : hostNames)
    if (IsValid83(name)) ++sharing[UpperAscii(name)];
  std::vector<std::string> dosNames(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!IsValid83(hostNames[i])) continue;
    std::string upper = UpperAscii(hostNames[i]);
    if (sharing[upper] != 1) continue;
    dosNames[i] = upper;
    used.insert(upper);
  }
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!dosNames[i].empty()) continue;
    const std::string& name = hostNames[i];
    size_t start = name.find_first_not_of('.');
    std::string_view trimmed =
        start == std::string::npos ? std::string_view() : std::string_view(name).substr(start);
    size_t dot = trimmed.rfind('.');
    std::string base = AliasPart(trimmed.substr(0, dot));
    std::string extension =
        dot == std::string_view::npos ? "" : AliasPart(trimmed.substr(dot + 1)).substr(0, 3);
    if (base.empty()) base = "_";
    for (int n = 1; n < 1000000; ++n) {
      std::string tail = "~" + std::to_string(n);
      std::string alias = base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
      if (!extension.empty()) alias += "." + extension;
      if (used.insert(alias).second) {
        dosNames[i] = alias;
        break;
      }
    }
  }
  for (size_t i = 0; i < hostNames.size(); ++i)
    entries.push_back(DirectoryEntry{hostNames[i], dosNames[i]});
  return entries;
}

namespace {

// Listings already made, kept while their directory is unchanged: start-up resolves the same
// directories several times (the program path, the settings-file candidates). A directory
// changed within the last seconds is read afresh, as its time stamp is too coarse to show
// a change made in the same tick.
struct CachedListing {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed = {};
  std::vector<DirectoryEntry> entries;
};
constexpr size_t kCachedListings = 8;
constexpr time_t kSettledSeconds = 2;

CachedListing* FindCached(const std::string& path, const struct stat& st) {
  static CachedListing cache[kCachedListings];
  static size_t next = 0;
  for (CachedListing& c : cache)
    if (c.path == path && c.device == st.st_dev && c.inode == st.st_ino &&
        c.changed.tv_sec == st.st_mtim.tv_sec && c.changed.tv_nsec == st.st_mtim.tv_nsec)
      return &c;
  CachedListing& slot = cache[next];
  next = (next + 1) % kCachedListings;
  slot = CachedListing{};
  return &slot;
}

}  // namespace

std::vector<DirectoryEntry> ListDirectory(const std::string& hostDirectory) {
  struct stat st;
  if (stat(hostDirectory.c_str(), &st) != 0) return {};
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  bool settled = now.tv_sec - st.st_mtim.tv_sec >= kSettledSeconds;
  CachedListing* cached = settled ? FindCached(hostDirectory, st) : nullptr;
  if (cached != nullptr && !cached->path.empty()) return cached->entries;

  std::vector<std::string> names;
  DIR* dir = opendir(hostDirectory.c_str());
  if (!dir) return {};
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(dir);
  std::vector<DirectoryEntry> entries = AssignDosNames(std::move(names));
  if (cached != nullptr) {
    cached->path = hostDirectory;
    cached->device = st.st_dev;
    cached->inode = st.st_ino;
    cached->changed = st.st_mtim;
    cached->entries = entries;
  }
  return entries;
}

std::string JoinHostPath(const std::string& root, const std::vector<std::string>& names) {
  std::string path = root;
  for (const std::string& name : names) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
  }
  return path;
}

namespace {

// The host name in directory that a DOS level names, "" when none.
std::string MatchLevel(const std::string& directory, const std::string& level) {
  // The exact host name comes first: when it exists, no listing is needed.
  struct stat st;
  if (lstat(JoinHostPath(directory, {level}).c_str(), &st) == 0) return level;
  std::vector<DirectoryEntry> entries = ListDirectory(directory);
  for (const DirectoryEntry& e : entries)
    if (e.hostName == level) return e.hostName;
  std::string upper = UpperAscii(level);
  for (const DirectoryEntry& e : entries)
    if (e.dosName == upper) return e.hostName;
  for (const DirectoryEntry& e : entries)
    if (SameIgnoringCase(e.hostName, level)) return e.hostName;
  return {};
}

}  // namespace

HostLocation LocateHostPath(const DriveMap& map, std::string_view dosPath) {
  HostLocation location;
  std::string s(dosPath);
  std::replace(s.begin(), s.end(), '/', '\\');
  char drive = map.currentDrive;
  if (s.size() >= 2 && s[1] == ':') {
    drive = UpperAscii(s.substr(0, 1))[0];
    s.erase(0, 2);
    // A drive character that is no letter ("@", "1", "[") names no drive, as under DOS.
    if (drive < 'A' || drive > 'Z') {
      location.status = PathStatus::kNoDrive;
      return location;
    }
  }
  for (char c : s) {
    if (RefusedNameCharacter(c) || c == ':') {
      location.status = PathStatus::kBadName;
      return location;
    }
  }
  auto root = map.roots.find(drive);
  if (root == map.roots.end()) {
    location.status = PathStatus::kNoDrive;
    return location;
  }
  std::vector<std::string> names;
  if (!s.empty() && s[0] == '\\') {
    s.erase(0, 1);
  } else {
    auto current = map.currentDirectory.find(drive);
    if (current != map.currentDirectory.end()) names = current->second;
  }
  location.status = PathStatus::kFound;
  if (s.empty()) {
    location.rootForm = names.empty();
  } else {
    size_t i = 0;
    while (true) {
      size_t j = std::min(s.find('\\', i), s.size());
      std::string level = s.substr(i, j - i);
      bool last = j == s.size();
      if (level.size() > 1 && level.back() == '.' && level != "..") level.pop_back();
      if (level.empty()) {
        location.status = PathStatus::kNoPath;
        return location;
      }
      if (level == "." || level == "..") {
        if (names.empty()) {
          location.status = PathStatus::kNoPath;
          return location;
        }
        if (level == "..") names.pop_back();
      } else {
        std::string directory = JoinHostPath(root->second, names);
        std::string match = MatchLevel(directory, level);
        if (match.empty() && !last) {
          location.status = PathStatus::kNoPath;
          return location;
        }
        names.push_back(match.empty() ? level : match);
      }
      if (!last) {
        if (!IsHostDirectory(JoinHostPath(root->second, names))) {
          location.status = PathStatus::kNoPath;
          return location;
        }
        i = j + 1;
        continue;
      }
      break;
    }
  }
  location.hostPath = JoinHostPath(root->second, names);
  struct stat st;
  location.exists = lstat(location.hostPath.c_str(), &st) == 0;
  return location;
}

PathStatus LocateDirectory(const DriveMap& map, std::string_view dosDirectory) {
  std::string s(dosDirectory);
  if (s.empty()) return PathStatus::kFound;
  for (char c : s)
    if (RefusedNameCharacter(c)) return PathStatus::kBadName;
  // A trailing separator goes, except the root's own ("\", "C:\").
  bool rootOnly = s.size() == 1 || (s.size() == 3 && s[1] == ':');
  if (!rootOnly && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  HostLocation location = LocateHostPath(map, s);
  if (location.status != PathStatus::kFound) return location.status;
  return IsHostDirectory(location.hostPath) ? PathStatus::kFound : PathStatus::kNoPath;
}

namespace {

// "\" and the DOS names of the levels below root ("\" alone for none).
std::string DosLevels(const std::string& root, const std::vector<std::string>& names) {
  if (names.empty()) return "\\";
  std::string out;
  std::string directory = root;
  for (const std::string& name : names) {
    std::string dosName = UpperAscii(name);
    for (const DirectoryEntry& e : ListDirectory(directory))
      if (e.hostName == name) dosName = e.dosName;
    out += "\\" + dosName;
    directory = JoinHostPath(directory, {name});
  }
  return out;
}

}  // namespace

std::string DosPathOf(const DriveMap& map, const std::string& hostPath) {
  std::vector<std::string> rest;
  char drive = DriveOf(map, hostPath, rest);
  if (drive == 0) return {};
  return std::string(1, drive) + ":" + DosLevels(map.roots.at(drive), rest);
}

std::string DosCurrentDirectory(const DriveMap& map, char drive) {
  auto root = map.roots.find(drive);
  if (root == map.roots.end()) return {};
  auto current = map.currentDirectory.find(drive);
  if (current == map.currentDirectory.end()) return "\\";
  return DosLevels(root->second, current->second);
}

}  // namespace kivo
