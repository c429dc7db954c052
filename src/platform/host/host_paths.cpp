// Drive map, DOS names and aliases, and DOS-to-host path resolution. Nothing here writes to
// the host: it lists and stats directories only.
#include "platform/host/host_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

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

namespace {

// What an alias is made of: the cleaned base ("_" when nothing is left) and up to three
// characters of extension, both from the name without its leading dots.
struct AliasBasis {
  std::string base;
  std::string extension;
};

AliasBasis BasisOf(std::string_view name) {
  size_t start = name.find_first_not_of('.');
  std::string_view trimmed =
      start == std::string_view::npos ? std::string_view() : name.substr(start);
  size_t dot = trimmed.rfind('.');
  AliasBasis basis;
  basis.base = AliasPart(trimmed.substr(0, dot));
  if (dot != std::string_view::npos)
    basis.extension = AliasPart(trimmed.substr(dot + 1)).substr(0, 3);
  if (basis.base.empty()) basis.base = "_";
  return basis;
}

// The alias with number n: as much of the base as leaves room for "~n" in eight characters.
std::string AliasOf(const AliasBasis& basis, int n) {
  std::string tail = "~" + std::to_string(n);
  std::string alias = basis.base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
  if (!basis.extension.empty()) alias += "." + basis.extension;
  return alias;
}

}  // namespace

std::vector<DirectoryEntry> AssignDosNames(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  // Plain names first: a valid 8.3 name whose capitals no other name of the directory shares.
  std::unordered_map<std::string, int> sharing;  // capitals -> how many valid 8.3 names have them
  for (const std::string& name : hostNames)
    if (IsValid83(name)) ++sharing[UpperAscii(name)];
  std::unordered_set<std::string> used;
  std::vector<std::string> dosNames(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!IsValid83(hostNames[i])) continue;
    std::string upper = UpperAscii(hostNames[i]);
    if (sharing[upper] != 1) continue;
    used.insert(upper);
    dosNames[i] = std::move(upper);
  }
  // Then the aliases, each the smallest free basis~n in byte order of the host names. The
  // aliases with as many digits, the same shortened base and the same extension form a group
  // whose numbers are taken from the bottom up: every number below a group's cursor is in
  // use, so no number is tried twice and the whole directory costs linear time.
  std::unordered_map<std::string, int> cursor;
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!dosNames[i].empty()) continue;
    AliasBasis basis = BasisOf(hostNames[i]);
    int low = 1;
    for (int digits = 1; digits <= 6 && dosNames[i].empty(); ++digits, low *= 10) {
      const int high = low * 10 - 1;
      std::string group = basis.base.substr(0, static_cast<size_t>(std::min(6, 7 - digits)));
      group += '/';
      group += static_cast<char>('0' + digits);
      group += basis.extension;
      auto [at, fresh] = cursor.try_emplace(group, low);
      int n = at->second;
      for (; n <= high; ++n) {
        std::string alias = AliasOf(basis, n);
        if (used.insert(alias).second) {
          dosNames[i] = std::move(alias);
          break;
        }
      }
      at->second = n + 1;
    }
  }
  std::vector<DirectoryEntry> entries;
  entries.reserve(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i)
    entries.push_back(DirectoryEntry{std::move(hostNames[i]), std::move(dosNames[i])});
  return entries;
}

namespace {

// The first character of a name's alias base and its alias extension. An alias begins with
// its base's first character and ends in its extension, so two names can take each other's
// aliases only when these agree.
struct AliasKey {
  char first = '_';
  uint8_t length = 0;
  char extension[3] = {};
  bool operator==(const AliasKey&) const = default;
};

char AliasChar(char c) {
  char u = UpperAsciiChar(c);
  return Dos83Character(u) ? u : '_';
}

// The key of the basis that BasisOf makes, without making it.
AliasKey KeyOf(std::string_view name) {
  AliasKey key;
  size_t start = name.find_first_not_of('.');
  if (start == std::string_view::npos) return key;
  std::string_view trimmed = name.substr(start);
  size_t dot = trimmed.rfind('.');
  for (char c : trimmed.substr(0, dot)) {
    if (c == ' ' || c == '.') continue;
    key.first = AliasChar(c);
    break;
  }
  if (dot == std::string_view::npos) return key;
  for (char c : trimmed.substr(dot + 1)) {
    if (c == ' ') continue;
    if (key.length == 3) break;
    key.extension[key.length++] = AliasChar(c);
  }
  return key;
}

// The names of a directory that decide the DOS name of one name (or what a DOS name stands
// for): those of its key, whose aliases alone can meet its own. A plain name that spells an
// alias has that alias's key, and names that share capitals share the key, so a name plain
// among them is plain in the whole directory and their aliases are the whole directory's.
class AliasGroup {
 public:
  explicit AliasGroup(std::string_view name) : name_(name), key_(KeyOf(name)) {}
  void Offer(std::string_view other) {
    // Most names of a large directory begin otherwise: told by their first character. (A
    // name whose base has no characters keys "_", which the group's own key is not here.)
    if (key_.first != '_') {
      size_t i = 0;
      while (i < other.size() && (other[i] == '.' || other[i] == ' ')) ++i;
      if (i < other.size() && AliasChar(other[i]) != key_.first) return;
    }
    if (KeyOf(other) != key_) return;
    present_ = present_ || other == name_;
    names_.emplace_back(other);
  }
  // The group's names in byte order with their DOS names.
  std::vector<DirectoryEntry> Entries() { return AssignDosNames(std::move(names_)); }
  // The DOS name of the name the group is for; its capitals when it was not offered.
  std::string DosName() {
    if (present_)
      for (const DirectoryEntry& e : Entries())
        if (e.hostName == name_) return e.dosName;
    return UpperAscii(name_);
  }

 private:
  std::string name_;
  AliasKey key_;
  bool present_ = false;
  std::vector<std::string> names_;
};

bool AsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether looking up every spelling of a name in other letter cases costs less than listing
// the directory: a lookup costs about what two or three entries of a listing do, and a
// directory's size tells its entries at roughly 32 bytes each. A directory of one block is
// listed: it holds anything from one entry to a hundred, and a listing costs a few calls.
bool LookupsCheaper(std::string_view name, const struct stat& directory) {
  constexpr off_t kBlock = 4096;
  auto letters = std::count_if(name.begin(), name.end(), AsciiLetter);
  return directory.st_size > kBlock && letters <= 16 &&
         (int64_t{1} << letters) * 80 <= static_cast<int64_t>(directory.st_size);
}

enum class Spellings { kNone, kFound, kUnknown };

// Looks up each spelling of name in other letter cases (and name itself, with self) in the
// directory, collecting those it holds into found (or stopping at the first without found).
// Only "such an entry" and "no such entry" count as answers: anything else (a folder that may
// not be searched, a name too long) is kUnknown, which leaves the question to a listing.
Spellings LookUpSpellings(DIR* dir, std::string_view name, bool self,
                          std::vector<std::string>* found) {
  if (dir == nullptr) return Spellings::kUnknown;
  std::string spelling(name);
  std::vector<size_t> letters;
  for (size_t i = 0; i < spelling.size(); ++i)
    if (AsciiLetter(spelling[i])) letters.push_back(i);
  const uint32_t spellings = uint32_t{1} << letters.size();
  Spellings result = Spellings::kNone;
  for (uint32_t flips = self ? 0 : 1; flips < spellings; ++flips) {
    for (size_t k = 0; k < letters.size(); ++k) {
      char c = name[letters[k]];
      spelling[letters[k]] = (flips >> k & 1) != 0 ? static_cast<char>(c ^ 0x20) : c;
    }
    struct stat st;
    if (fstatat(dirfd(dir), spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      result = Spellings::kFound;
      if (found == nullptr) break;
      found->push_back(spelling);
    } else if (errno != ENOENT) {
      return Spellings::kUnknown;
    }
  }
  return result;
}

// Whether two looks at a directory saw it unchanged: neither its entries nor its rights.
bool SameDirectory(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A directory changed within the last seconds is read afresh, as its time stamps are too
// coarse to show a change made in the same tick.
bool Settled(const struct stat& st) {
  constexpr time_t kSettledSeconds = 2;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - st.st_mtim.tv_sec >= kSettledSeconds &&
         now.tv_sec - st.st_ctim.tv_sec >= kSettledSeconds;
}

// The names of small directories read lately, kept while they are unchanged: start-up
// resolves the directories of the program's path several times over (its DOS name, the
// settings file's places).
class KnownListings {
 public:
  const std::vector<std::string>* Find(const std::string& path, const struct stat& st) const {
    for (const Known& k : known_)
      if (k.path == path && SameDirectory(k.st, st)) return &k.names;
    return nullptr;
  }
  void Keep(const std::string& path, const struct stat& st, std::vector<std::string> names) {
    if (!Settled(st)) return;
    known_[next_] = Known{path, st, std::move(names)};
    next_ = (next_ + 1) % kKept;
  }

 private:
  static constexpr size_t kKept = 8;
  struct Known {
    std::string path;
    struct stat st = {};
    std::vector<std::string> names;
  };
  Known known_[kKept];
  size_t next_ = 0;
};

// One directory as the name services read it: its size and identity first, its names from
// those kept or from one listing (kept when the directory is small), and lookups in it.
class Folder {
 public:
  explicit Folder(std::string path) : path_(std::move(path)) {
    found_ = stat(path_.c_str(), &st_) == 0;
    if (found_) known_ = Listings().Find(path_, st_);
  }
  ~Folder() {
    if (dir_ != nullptr) closedir(dir_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The directory can be listed; when it cannot, it reads as one without entries.
  bool Readable() { return known_ != nullptr || Open(); }
  const struct stat& Stat() const { return st_; }
  DIR* Open() {
    if (dir_ == nullptr && found_) dir_ = opendir(path_.c_str());
    return dir_;
  }
  // Every name but "." and "..".
  template <typename Visit>
  void ForEachName(Visit visit) {
    if (known_ != nullptr) {
      for (const std::string& name : *known_) visit(std::string_view(name));
      return;
    }
    if (Open() == nullptr) return;
    constexpr off_t kSmall = 16384;  // a few hundred names
    const bool keep = st_.st_size <= kSmall;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir_)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      visit(name);
      if (keep) names.emplace_back(name);
    }
    if (keep) Listings().Keep(path_, st_, std::move(names));
  }

 private:
  static KnownListings& Listings() {
    static KnownListings listings;
    return listings;
  }
  std::string path_;
  bool found_ = false;
  struct stat st_ = {};
  const std::vector<std::string>* known_ = nullptr;
  DIR* dir_ = nullptr;
};

// Answers of lookups already made, kept while their directory is unchanged: start-up looks
// for the settings file in the current directory and in the program's, often one folder.
class KnownSpellings {
 public:
  // The spelling found for capitals in the directory, "" for none; nullptr when not known.
  const std::string* Find(const std::string& directory, const struct stat& st,
                          const std::string& capitals) const {
    for (const Known& k : known_)
      if (k.directory == directory && k.capitals == capitals && SameDirectory(k.st, st))
        return &k.answer;
    return nullptr;
  }
  void Keep(const std::string& directory, const struct stat& st, const std::string& capitals,
            const std::string& answer) {
    if (!Settled(st)) return;
    known_[next_] = Known{directory, capitals, st, answer};
    next_ = (next_ + 1) % kKept;
  }

 private:
  static constexpr size_t kKept = 8;
  struct Known {
    std::string directory, capitals;
    struct stat st = {};
    std::string answer;
  };
  Known known_[kKept];
  size_t next_ = 0;
};

}  // namespace

std::string DosNameAmong(std::string_view hostName, const std::vector<std::string>& names) {
  AliasGroup group(hostName);
  for (const std::string& name : names) group.Offer(name);
  return group.DosName();
}

std::string DosNameIn(const std::string& hostDirectory, std::string_view hostName) {
  Folder folder(hostDirectory);
  if (!folder.Readable()) return UpperAscii(hostName);
  // A valid 8.3 name that no other spelling shares is its own capitals.
  if (IsValid83(hostName) && LookupsCheaper(hostName, folder.Stat()) &&
      LookUpSpellings(folder.Open(), hostName, false, nullptr) == Spellings::kNone)
    return UpperAscii(hostName);
  AliasGroup group(hostName);
  folder.ForEachName([&](std::string_view name) { group.Offer(name); });
  return group.DosName();
}

std::vector<DirectoryEntry> ListDirectory(const std::string& hostDirectory) {
  Folder folder(hostDirectory);
  if (!folder.Readable()) return {};
  std::vector<std::string> names;
  folder.ForEachName([&](std::string_view name) { names.emplace_back(name); });
  return AssignDosNames(std::move(names));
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
  // The exact host name comes first: when it exists, nothing else is looked at.
  struct stat st;
  if (lstat(JoinHostPath(directory, {level}).c_str(), &st) == 0) return level;
  Folder folder(directory);
  if (!folder.Readable()) return {};
  // Without a "~" the level can only stand for a spelling of it in other capitals: the first
  // in byte order. (Where the file system ignores case, the exact name would have been found.)
  if (level.find('~') == std::string::npos && LookupsCheaper(level, folder.Stat())) {
    static KnownSpellings known;
    const std::string capitals = UpperAscii(level);
    if (const std::string* answer = known.Find(directory, folder.Stat(), capitals)) return *answer;
    std::vector<std::string> found;
    Spellings answer = LookUpSpellings(folder.Open(), level, true, &found);
    if (answer != Spellings::kUnknown) {
      std::string first = found.empty() ? "" : *std::min_element(found.begin(), found.end());
      known.Keep(directory, folder.Stat(), capitals, first);
      return first;
    }
  }
  AliasGroup group(level);
  folder.ForEachName([&](std::string_view name) { group.Offer(name); });
  std::vector<DirectoryEntry> entries = group.Entries();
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
    out += "\\" + DosNameIn(directory, name);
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
