// The in-memory DOS. Paths are kept as full DOS paths in capitals with 8.3 names
// ("C:\DOCS\A.TXT"); directories are a set of such paths, each drive's root always present.
#include "platform/scripted/scripted_dos.h"

#include <algorithm>
#include <cctype>

#include "platform/append_mark.h"
#include "platform/dos_names.h"

namespace kivo {

namespace {

// The failure line shows these in place of the file_place values: one for Open, one for reads,
// lengths and times, one for Write.
constexpr uint16_t kPlaceOpen = 0x0310;
constexpr uint16_t kPlaceIo = 0x0320;
constexpr uint16_t kPlaceWrite = 0x0330;

// A drive string names its drive by the low five bits of its first character (A = 1); the
// letter, or 0 when that is no drive letter.
char DriveLetter(std::string_view drive) {
  int number = DriveNumber(drive);
  return number >= 1 ? static_cast<char>('A' + number - 1) : 0;
}

// A name argument of a guarded service: at most 79 characters, up to a NUL.
std::string_view GuardedName(std::string_view name) {
  name = name.substr(0, std::min<size_t>(name.size(), 79));
  // Without a NUL find gives npos, and substr then keeps the whole name.
  return name.substr(0, name.find('\0'));
}

// The key of the device a name stands for ("DEV:LPT1", PRN being LPT1 and AUX COM1), "" for a
// file.
std::string DeviceKey(std::string_view name, std::string* directory = nullptr) {
  std::string device = DeviceName(name, directory);
  if (device.empty()) return {};
  // The prefix keeps device keys apart from file paths such as "C:\A.TXT", so a handle's key alone
  // tells which map holds its bytes.
  return "DEV:" + std::string(PortOfDevice(device));
}

std::string Parent(const std::string& path) {
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {};
  // The root keeps its separator, as directories_ stores it: "C:\A.TXT" gives "C:\", but
  // "C:\DOCS\A.TXT" gives "C:\DOCS". The parent of a root is the root itself, so a walk upwards
  // must stop there.
  if (slash == 2) return path.substr(0, 3);  // "C:\"
  return path.substr(0, slash);
}

// One name cut to 8.3 as DOS reads it; false for a name with two dots.
bool Cut83(const std::string& component, std::string& out) {
  size_t dot = component.find('.');
  if (dot == std::string::npos) {
    out = component.substr(0, 8);
    return true;
  }
  std::string extension = component.substr(dot + 1);
  if (extension.find('.') != std::string::npos) return false;
  out = component.substr(0, std::min<size_t>(dot, 8));
  // "LONGFILENAME.HTML" becomes "LONGFILE.HTM", and a name with a bare final dot, "A.", becomes
  // "A".
  if (!extension.empty()) out += "." + extension.substr(0, 3);
  return true;
}

// With no parts this gives the root "C:\"; otherwise the path has no final separator. Keys of
// directories_ and files_ have this same form, so they can be compared as plain strings.
std::string Join(char drive, const std::vector<std::string>& parts) {
  std::string out = std::string(1, drive) + ":\\";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '\\';
    out += parts[k];
  }
  return out;
}

}  // namespace

ScriptedDos::ScriptedDos(Runtime& runtime) : runtime_(runtime) {
  AddDrive('C');
}

void ScriptedDos::AddDrive(char letter) {
  char d = UpperAsciiChar(letter);
  drives_.insert(d);
  directories_.insert(std::string(1, d) + ":\\");
  // A drive added again keeps its current directory, so the other set-up methods can call this
  // freely.
  if (!currentDirectory_.count(d)) currentDirectory_[d] = "\\";
}

void ScriptedDos::RemoveDrive(char letter) {
  char d = UpperAsciiChar(letter);
  drives_.erase(d);
  emptyDrives_.erase(d);
  currentDirectory_.erase(d);
  // The keys of both maps begin with the drive letter.
  auto onDrive = [d](const std::string& key) { return !key.empty() && key[0] == d; };
  std::erase_if(directories_, onDrive);
  std::erase_if(files_, [&](const auto& entry) { return onDrive(entry.first); });
  // When no drive is left, the current drive letter stays as it was.
  if (currentDrive_ == d && !drives_.empty()) currentDrive_ = *drives_.begin();
}

// The drive stays in drives_ and can still be made current, but Locate with checkDirectories
// answers kNoPath for a well-formed name on it.
void ScriptedDos::SetDriveEmpty(char letter, bool empty) {
  char d = UpperAsciiChar(letter);
  if (empty)
    emptyDrives_.insert(d);
  else
    emptyDrives_.erase(d);
}

void ScriptedDos::AddDirectory(std::string_view path) {
  std::string full = Resolve(path);
  if (full.empty()) return;
  AddDrive(full[0]);
  // Adds the directory and each one above it: "C:\A\B" enters "C:\A\B" and "C:\A". The loop must
  // end at the three-character root, which AddDrive has entered, because Parent would return it
  // for ever.
  while (full.size() > 3) {
    directories_.insert(full);
    full = Parent(full);
  }
}

void ScriptedDos::AddFile(std::string_view path, std::string bytes) {
  std::string full = Resolve(path);
  if (full.empty()) return;
  std::string parent = Parent(full);
  // Missing directories are created along with the file, so that a later checked Locate finds it.
  if (parent.size() > 3) AddDirectory(parent);
  AddDrive(full[0]);
  files_[full] = std::move(bytes);
}

void ScriptedDos::SetCurrentDirectoryOf(char drive, std::string_view directory) {
  char d = UpperAsciiChar(drive);
  AddDrive(d);
  // Leading separators are dropped and one is put back, so "DOCS" and "\DOCS" both count from the
  // root. An argument of separators alone gives the root, as min turns npos into the length.
  size_t start = std::min(directory.find_first_not_of("\\/"), directory.size());
  std::string dir = Resolve(std::string(1, d) + ":\\" + std::string(directory.substr(start)));
  if (dir.empty()) return;
  currentDirectory_[d] = dir.substr(2);  // "\DOCS", or "\" for the root
  if (dir.size() > 3) AddDirectory(dir);
}

void ScriptedDos::SetCommandWords(const std::vector<std::string>& words) {
  commandWords_.clear();
  commandTail_.clear();
  for (const std::string& word : words) {
    if (!commandTail_.empty()) commandTail_ += ' ';
    commandTail_ += word;
    // The NUL after each word keeps blanks inside it apart from those between words: "A B.TXT" and
    // "X" give the tail "A B.TXT X" but remain two words here.
    commandWords_ += word;
    commandWords_ += '\0';
  }
}

// With words set, as the host parts them; with a tail alone, as DOS does.
void ScriptedDos::FileWords(std::string& words, std::string& rest) {
  // Words are tested against the files present at this call, so files added after SetCommandWords
  // count too.
  SplitFileWords(
      commandWords_, [this](std::string_view w) { return FileExists(w); }, words, rest);
}

void ScriptedDos::SetFileTime(std::string_view path, uint16_t date, uint16_t time) {
  // Packed as FileTime returns it, the date in the high word and the time in the low one.
  fileTimes_[Resolve(path)] = uint32_t{date} << 16 | time;
}

void ScriptedDos::FailWritesTo(std::string_view path, std::string_view failureText) {
  // The device is tried first, because Resolve would take its name for a file in the current
  // directory. The key must equal the one that Open puts in the handle, since Write looks the
  // failure up by it.
  std::string key = DeviceKey(path);
  if (key.empty()) key = Resolve(path);
  failWrites_[key] = std::string(failureText);
}

bool ScriptedDos::HasFile(std::string_view path) const {
  // A refused name resolves to an empty key, which files_ never holds, so the answer is false.
  return files_.count(Resolve(path)) != 0;
}

std::string ScriptedDos::FileBytes(std::string_view path) const {
  auto it = files_.find(Resolve(path));
  return it == files_.end() ? std::string() : it->second;
}

std::string ScriptedDos::PrinterBytes(std::string_view device) const {
  // Output to a device adds up over several opens, since Open does not clear it and Close leaves
  // it.
  auto it = devices_.find(DeviceKey(device));
  return it == devices_.end() ? std::string() : it->second;
}

// Works on the text alone, without asking whether drives or directories exist, so a path can be
// resolved before it is set up.
std::string ScriptedDos::Resolve(std::string_view name) const {
  std::string key;
  return Locate(name, false, key) == Where::kBadName ? std::string() : key;
}

// Turns a name into the full path used as a key, in parts that start from the root or from the
// drive's current directory. With checkDirectories, where keeps the first failure while the walk
// goes on, so key is filled for kNoDrive and kNoPath too. Only kBadName returns early, with key
// empty.
ScriptedDos::Where ScriptedDos::Locate(std::string_view name, bool checkDirectories,
                                       std::string& key) const {
  key.clear();
  std::string s = UpperAscii(name);
  std::replace(s.begin(), s.end(), '/', '\\');
  for (char c : s)
    if (RefusedNameCharacter(c)) return Where::kBadName;
  char drive = currentDrive_;
  if (s.size() >= 2 && s[1] == ':') {
    drive = s[0];
    s.erase(0, 2);
  }
  // The drive's own colon is gone by now, so another one makes the name bad.
  if (s.find(':') != std::string::npos || drive < 'A' || drive > 'Z') return Where::kBadName;
  std::vector<std::string> parts;
  if (!s.empty() && s[0] == '\\') {
    s.erase(0, 1);
  } else {
    // A relative name starts in the current directory of its own drive: with "\DOCS" current on D,
    // "D:A.TXT" is "D:\DOCS\A.TXT". The split begins after the leading separator, so the root "\"
    // adds no parts.
    auto it = currentDirectory_.find(drive);
    std::string dir = it == currentDirectory_.end() ? "\\" : it->second;
    for (size_t i = 1; i < dir.size();) {
      size_t j = std::min(dir.find('\\', i), dir.size());
      parts.push_back(dir.substr(i, j - i));
      i = j + 1;
    }
  }
  Where where = Where::kFound;
  if (checkDirectories && !drives_.count(drive)) where = Where::kNoDrive;
  // Reading a drive without a disk is a critical error: nothing on it is found.
  if (checkDirectories && emptyDrives_.count(drive)) where = Where::kNoPath;
  // Nothing is left for a bare root or drive, and the parts stand as they are.
  if (!s.empty()) {
    size_t i = 0;
    while (true) {
      size_t j = std::min(s.find('\\', i), s.size());
      std::string part = s.substr(i, j - i);
      bool last = j == s.size();
      if (part == "..") {
        // A root directory has no ".." or "." entry, so a checked walk fails there. An unchecked
        // one stays at the root.
        if (parts.empty()) {
          if (where == Where::kFound && checkDirectories) where = Where::kNoPath;
        } else {
          parts.pop_back();
        }
      } else if (part == ".") {
        if (parts.empty() && where == Where::kFound && checkDirectories) where = Where::kNoPath;
      } else if (part.empty()) {
        // An empty part comes from a doubled or a final separator, so a checked "C:\DOCS\" is
        // kNoPath. Callers that accept a final separator must remove it first.
        if (where == Where::kFound && checkDirectories) where = Where::kNoPath;
      } else {
        std::string cut;
        if (!Cut83(part, cut)) return Where::kBadName;
        parts.push_back(cut);
      }
      // Only the directories on the way are looked up. The last part may be a file, a directory or
      // nothing yet, and the caller decides: "C:\NO\A.TXT" fails at "C:\NO", while a missing
      // "C:\A.TXT" is still kFound.
      if (!last && where == Where::kFound && checkDirectories &&
          !directories_.count(Join(drive, parts)))
        where = Where::kNoPath;
      if (last) break;
      i = j + 1;
    }
  }
  key = Join(drive, parts);
  return where;
}

bool ScriptedDos::DeviceDirectoryFound(std::string_view directory) const {
  // A device named without a directory is found everywhere.
  if (directory.empty()) return true;
  std::string s(directory);
  // The trailing separator goes, except the root's own ("\", "C:\").
  bool rootOnly = s.size() == 1 || (s.size() == 3 && s[1] == ':');
  if (!rootOnly && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  // A bare "C:" asks only for the drive; the current directory is not looked at.
  if (s.size() == 2 && s[1] == ':') return drives_.count(DriveLetter(s)) != 0;
  std::string key;
  return Locate(s, true, key) == Where::kFound && IsDirectory(key);
}

bool ScriptedDos::IsDirectory(const std::string& key) const {
  return directories_.count(key) != 0;
}

bool ScriptedDos::FileExists(std::string_view name) {
  std::string_view cut = GuardedName(name);
  if (cut.empty() || HasWildcard(cut)) return false;
  std::string key;
  std::string directory;
  // Devices have no entry in files_, so they are answered before the file lookup: they exist in
  // any directory that does.
  if (!DeviceKey(cut, &directory).empty()) return DeviceDirectoryFound(directory);
  if (Locate(cut, true, key) != Where::kFound) return false;
  return files_.count(key) != 0;
}

std::string ScriptedDos::GetCurrentDrive() {
  return std::string(1, currentDrive_);
}

std::string ScriptedDos::GetCurrentDirectory(std::string_view drive) {
  char d = drive.empty() ? currentDrive_ : DriveLetter(drive);
  if (d == 0 && !drive.empty() && (static_cast<unsigned char>(drive[0]) & 31) == 0)
    d = currentDrive_;  // drive number 0 is the current drive
  if (!drives_.count(d)) return {};
  // The drive was checked first because operator[] would add an entry for an unknown one.
  return currentDirectory_[d];
}

std::string ScriptedDos::CurrentFolder() {
  std::string folder = std::string(1, currentDrive_) + ":" + currentDirectory_[currentDrive_];
  // Only the root already ends in a separator: "C:\" stays, "C:\DOCS" becomes "C:\DOCS\".
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

void ScriptedDos::SetCurrentDrive(std::string_view drive) {
  if (drive.empty()) return;
  char d = DriveLetter(drive);
  // An unknown drive changes nothing and reports nothing; the caller can tell by asking
  // GetCurrentDrive.
  if (drives_.count(d)) currentDrive_ = d;
}

bool ScriptedDos::DirectoryExists(std::string_view path) {
  std::string_view cut = GuardedName(path);
  if (cut.empty() || HasWildcard(cut)) return false;
  if (cut == "\\") return true;
  if (cut.size() >= 2 && cut[1] == ':' && (cut.size() == 2 || (cut.size() == 3 && cut[2] == '\\')))
    return drives_.count(DriveLetter(cut)) != 0;  // selecting the drive reads no disk
  // The directory search finds no entry for a name that ends in a separator.
  if (cut.back() == '\\' || cut.back() == '/') return false;
  std::string key;
  if (Locate(cut, true, key) != Where::kFound) return false;
  // Locate does not look up the last part, so a file's path gets this far and is turned down here.
  return IsDirectory(key);
}

void ScriptedDos::GetDosVersion(int16_t& major, int16_t& minor) {
  // DOS 1 answers 0 for its major version.
  major = major_ == 0 ? 1 : major_;
  minor = major_ == 0 ? 0 : minor_;
}

void ScriptedDos::SetExitCode(int16_t code) {
  // Keeps the low 8 bits: 256 becomes 0 and -1 becomes 255.
  exitCode_ = code & 0xFF;
}

// Collects all matches at once, and FindNextFile hands them out one by one. Files added or removed
// in between do not change a running search, and a search that fails leaves no matches of an
// earlier one behind.
bool ScriptedDos::FindFirstFile(std::string_view pattern, FoundFile& found) {
  found_.clear();
  foundNext_ = 0;
  std::string_view cut = GuardedName(pattern);
  size_t slash = cut.find_last_of("\\/");
  // The name begins after the last separator, else after the drive's colon, else at the start:
  // "C:\DOCS\*.TXT" splits at 8.
  size_t split = slash != std::string_view::npos    ? slash + 1
                 : cut.size() >= 2 && cut[1] == ':' ? 2
                                                    : 0;
  std::string_view name = cut.substr(split);
  std::string key;
  // The folder is where a file of that name would be; nothing is found on a drive without a
  // disk or in a folder that does not exist.
  if (name.empty() || Locate(std::string(cut.substr(0, split)) + "X", true, key) != Where::kFound)
    return false;
  // Taking the X off leaves the final separator, as in "C:\DOCS\", so files in "C:\DOCS2" do not
  // share the prefix. What follows the prefix is the name, and one that still holds a separator
  // lies in a deeper directory.
  const std::string folder = key.substr(0, key.size() - 1);
  for (const auto& [path, bytes] : files_) {
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
    std::string_view entry = std::string_view(path).substr(folder.size());
    if (entry.find('\\') == std::string_view::npos && MatchesDosPattern(name, entry))
      found_.emplace_back(entry);
  }
  return FindNextFile(found);
}

bool ScriptedDos::FindNextFile(FoundFile& found) {
  // At the end found is left as it was.
  if (foundNext_ >= found_.size()) return false;
  found = FoundFile{found_[foundNext_++], {}};
  return true;
}

uint32_t ScriptedDos::FileTime(int handle) {
  auto it = handles_.find(handle);
  // Fail does not return, so the iterator is valid below; the other handle services rely on this
  // too.
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  // A device has no entry in files_ and so no date.
  if (!files_.count(it->second.key)) return 0;
  auto stamp = fileTimes_.find(it->second.key);
  // A file without a SetFileTime gets this fixed stamp, so results do not depend on the real
  // clock. Its low word 5000h is 10 << 11, the hour.
  return stamp != fileTimes_.end() ? stamp->second : 0x5D945000u;  // 12/20/26 10:00
}

int ScriptedDos::Open(std::string_view name, FileMode mode) {
  // Noted before any check, so names whose opening fails are in the list too.
  opened.emplace_back(name);
  std::string directory;
  std::string key = DeviceKey(name, &directory);
  if (!key.empty()) {
    // A device opens in any directory that exists.
    if (!DeviceDirectoryFound(directory))
      runtime_.Fail(failure::kPathNotFound, kMainModule, kPlaceOpen);
    // Makes an empty entry if there is none and keeps bytes already printed.
    if (mode == FileMode::Output || mode == FileMode::Append) devices_[key];
  } else {
    // The order of the tests settles which failure is reported: a bad name before a missing path,
    // and that before a directory in the file's place.
    if (name.empty() || HasWildcard(name))
      runtime_.Fail(failure::kBadFileName, kMainModule, kPlaceOpen);
    Where where = Locate(name, true, key);
    if (where == Where::kBadName) runtime_.Fail(failure::kBadFileName, kMainModule, kPlaceOpen);
    if (where != Where::kFound) runtime_.Fail(failure::kPathNotFound, kMainModule, kPlaceOpen);
    if (IsDirectory(key)) runtime_.Fail(failure::kPermissionDenied, kMainModule, kPlaceOpen);
    bool exists = files_.count(key) != 0;
    switch (mode) {
      case FileMode::Binary:
      case FileMode::Input:
        if (!exists) runtime_.Fail(failure::kFileNotFound, kMainModule, kPlaceOpen);
        break;
      case FileMode::Output:
        // operator[] creates a missing file, and clear empties an existing one.
        files_[key].clear();
        break;
      case FileMode::Append: {
        // The file is cut where writing starts (append_mark.h).
        std::string& bytes = files_[key];
        const size_t from = AppendMarkFrom(bytes.size());
        // AppendMarkIn counts from the start of the piece it is given, so from is added to get the
        // new size. A missing file was created empty just above.
        bytes.resize(from + AppendMarkIn(bytes.data() + from, bytes.size() - from));
        break;
      }
    }
  }
  // Numbers only go up, so a closed handle's number is not given to a later file, and reading or
  // writing through it fails instead of reaching the wrong one.
  int handle = nextHandle_++;
  handles_[handle] = Handle{key, mode, 0};
  return handle;
}

// Kept among the files under a key no DOS path resolves to, until it is closed.
int ScriptedDos::OpenMemoryFile(std::string bytes) {
  int handle = nextHandle_++;
  // The handle number keeps two memory files apart.
  std::string key = "MEM:" + std::to_string(handle);
  files_[key] = std::move(bytes);
  handles_[handle] = Handle{key, FileMode::Binary, 0};
  return handle;
}

int32_t ScriptedDos::Length(int handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  auto file = files_.find(it->second.key);
  // A device has no entry in files_ and reports length 0.
  return file == files_.end() ? 0 : static_cast<int32_t>(file->second.size());
}

int32_t ScriptedDos::ReadAt(int handle, int32_t position, char* buffer, int32_t count) {
  ++readCalls;
  auto it = handles_.find(handle);
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  // Positions count from 1, so 0 is refused before it is turned into an index.
  if (position < 1 || count < 0)
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  auto file = files_.find(it->second.key);
  if (file == files_.end() || count == 0) return 0;
  const std::string& bytes = file->second;
  size_t start = static_cast<size_t>(position - 1);
  if (start >= bytes.size()) return 0;
  // The start is known to lie inside the file, so the subtraction cannot wrap. With 10 bytes,
  // position 8 and count 5, start is 7 and 3 bytes are copied.
  size_t n = std::min(bytes.size() - start, static_cast<size_t>(count));
  std::copy_n(bytes.data() + start, n, buffer);
  bytesRead += static_cast<int64_t>(n);
  return static_cast<int32_t>(n);
}

bool ScriptedDos::ReadLine(int handle, std::string& line) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  auto file = files_.find(it->second.key);
  if (file == files_.end()) return false;
  const std::string& bytes = file->second;
  // A reference into the handle, so the advance lasts until the next call and each handle reads on
  // its own.
  size_t& pos = it->second.linePos;
  // The position is not moved past a Ctrl-Z, so further calls answer false as well.
  if (pos >= bytes.size() || bytes[pos] == '\x1a') return false;
  line.clear();
  // A last line without a line end still counts: "AB" CR LF "CD" gives "AB", then "CD", then
  // false.
  while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n' && bytes[pos] != '\x1a')
    line += bytes[pos++];
  // One line end: CR LF, LF or CR.
  if (pos < bytes.size() && bytes[pos] == '\r') {
    ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  } else if (pos < bytes.size() && bytes[pos] == '\n') {
    ++pos;
  }
  return true;
}

void ScriptedDos::Write(int handle, std::string_view bytes) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceWrite);
  if (it->second.mode == FileMode::Input)
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceWrite);
  const std::string& key = it->second.key;
  auto failing = failWrites_.find(key);
  if (failing != failWrites_.end()) {
    // The failure strikes once. Its text is copied before the entry is erased, and the entry is
    // erased before Fail, which does not return.
    std::string text = failing->second;
    failWrites_.erase(failing);
    runtime_.Fail(text, kMainModule, kPlaceWrite);
  }
  if (key == "DEV:NUL") return;
  // rfind from position 0 tests only the start of the key. Bytes go to the end in either map,
  // which is right after Open has emptied the file or cut it at its append point.
  if (key.rfind("DEV:", 0) == 0)
    devices_[key].append(bytes);
  else
    files_[key].append(bytes);
}

void ScriptedDos::Close(int handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  // A memory file lives only as long as its handle. It must go first, because the key is stored in
  // the handle that the next line erases.
  if (it->second.key.rfind("MEM:", 0) == 0) files_.erase(it->second.key);
  handles_.erase(it);
}

// Goes through Close so that memory files are dropped too. Each round takes begin() afresh, as
// Close erases the entry it pointed to.
void ScriptedDos::CloseAll() {
  while (!handles_.empty()) Close(handles_.begin()->first);
}

}  // namespace kivo
