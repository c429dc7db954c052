// The in-memory DOS. Paths are kept as full DOS paths in capitals ("C:\DOCS\A.TXT");
// directories are a set of such paths, each drive's root always present.
#include "platform/scripted/scripted_dos.h"

#include <algorithm>
#include <cctype>

namespace kivo {

namespace {

constexpr uint16_t kPlaceOpen = 0x0310;
constexpr uint16_t kPlaceIo = 0x0320;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

bool BadNameCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || u == 127 || std::string_view("\"|<>+,;=[]").find(c) != std::string_view::npos;
}

// "LPT1", "LPT1:", "LPT1:BIN", "PRN" ... -> the device's name, or "" for a file.
std::string DeviceName(std::string_view name) {
  std::string n = Upper(name);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ":BIN") == 0) n.resize(n.size() - 3);
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n == "PRN") return "LPT1";
  if (n == "LPT1" || n == "LPT2" || n == "LPT3" || n == "LPT4" || n == "NUL") return n;
  return {};
}

std::string Parent(const std::string& path) {
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {};
  if (slash == 2) return path.substr(0, 3);  // "C:\"
  return path.substr(0, slash);
}

}  // namespace

ScriptedDos::ScriptedDos(Runtime& runtime) : runtime_(runtime) {
  AddDrive('C');
}

void ScriptedDos::AddDrive(char letter) {
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  drives_.insert(d);
  directories_.insert(std::string(1, d) + ":\\");
  if (!currentDirectory_.count(d)) currentDirectory_[d] = "\\";
}

void ScriptedDos::AddDirectory(std::string_view path) {
  std::string full = Resolve(path);
  if (full.empty()) return;
  AddDrive(full[0]);
  while (full.size() > 3) {
    directories_.insert(full);
    full = Parent(full);
  }
}

void ScriptedDos::AddFile(std::string_view path, std::string bytes) {
  std::string full = Resolve(path);
  if (full.empty()) return;
  std::string parent = Parent(full);
  if (parent.size() > 3) AddDirectory(parent);
  AddDrive(full[0]);
  files_[full] = std::move(bytes);
}

void ScriptedDos::SetCurrentDirectoryOf(char drive, std::string_view directory) {
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  AddDrive(d);
  std::string dir = Upper(directory);
  if (dir.empty() || dir[0] != '\\') dir = "\\" + dir;
  currentDirectory_[d] = dir;
  if (dir.size() > 1) AddDirectory(std::string(1, d) + ":" + dir);
}

void ScriptedDos::FailWritesTo(std::string_view path, std::string_view failureText) {
  std::string device = DeviceName(path);
  std::string key = device.empty() ? Resolve(path) : "DEV:" + device;
  failWrites_[key] = std::string(failureText);
}

bool ScriptedDos::HasFile(std::string_view path) const {
  return files_.count(Resolve(path)) != 0;
}

std::string ScriptedDos::FileBytes(std::string_view path) const {
  auto it = files_.find(Resolve(path));
  return it == files_.end() ? std::string() : it->second;
}

std::string ScriptedDos::PrinterBytes(std::string_view device) const {
  auto it = devices_.find("DEV:" + DeviceName(device));
  return it == devices_.end() ? std::string() : it->second;
}

std::string ScriptedDos::Resolve(std::string_view name) const {
  std::string s = Upper(name);
  std::replace(s.begin(), s.end(), '/', '\\');
  for (char c : s)
    if (BadNameCharacter(c)) return {};
  char drive = currentDrive_;
  if (s.size() >= 2 && s[1] == ':') {
    drive = s[0];
    s.erase(0, 2);
  }
  if (s.find(':') != std::string::npos || drive < 'A' || drive > 'Z') return {};
  if (s.empty() || s[0] != '\\') {
    auto it = currentDirectory_.find(drive);
    std::string dir = it == currentDirectory_.end() ? "\\" : it->second;
    if (dir.back() != '\\') dir += '\\';
    s = dir + s;
  }
  // Fold "." and ".." components.
  std::vector<std::string> parts;
  size_t i = 1;
  while (i <= s.size()) {
    size_t j = s.find('\\', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = std::string(1, drive) + ":\\";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '\\';
    out += parts[k];
  }
  return out;
}

bool ScriptedDos::FileExists(std::string_view name) {
  if (name.empty()) return false;
  std::string_view cut = name.substr(0, std::min<size_t>(name.size(), 79));
  cut = cut.substr(0, cut.find('\0'));
  if (HasWildcard(cut)) return false;
  if (!DeviceName(cut).empty()) return true;
  std::string full = Resolve(cut);
  if (full.empty() || !drives_.count(full[0])) return false;
  return files_.count(full) != 0;
}

std::string ScriptedDos::GetCurrentDrive() {
  return std::string(1, currentDrive_);
}

std::string ScriptedDos::GetCurrentDirectory(std::string_view drive) {
  char d = drive.empty() ? currentDrive_
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
  if (!drives_.count(d)) return {};
  return currentDirectory_[d];
}

void ScriptedDos::SetCurrentDrive(std::string_view drive) {
  if (drive.empty()) return;
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
  if (drives_.count(d)) currentDrive_ = d;
}

bool ScriptedDos::DirectoryExists(std::string_view path) {
  if (path.empty()) return false;
  std::string_view cut = path.substr(0, std::min<size_t>(path.size(), 79));
  cut = cut.substr(0, cut.find('\0'));
  if (HasWildcard(cut)) return false;
  if (cut == "\\") return true;
  if (cut.size() >= 2 && cut[1] == ':' && (cut.size() == 2 || (cut.size() == 3 && cut[2] == '\\')))
    return drives_.count(static_cast<char>(std::toupper(static_cast<unsigned char>(cut[0])))) != 0;
  if (cut.back() == '\\' || cut.back() == '/') return false;
  std::string full = Resolve(cut);
  if (full.empty() || !drives_.count(full[0])) return false;
  return directories_.count(full) != 0;
}

void ScriptedDos::GetDosVersion(int16_t& major, int16_t& minor) {
  major = major_;
  minor = minor_;
}

void ScriptedDos::SetExitCode(int16_t code) {
  exitCode_ = code & 0xFF;
}

int ScriptedDos::Open(std::string_view name, FileMode mode) {
  opened.emplace_back(name);
  std::string device = DeviceName(name);
  std::string key;
  if (!device.empty()) {
    key = "DEV:" + device;
    if (mode == FileMode::Output) devices_[key];
  } else {
    key = Resolve(name);
    if (key.empty() || HasWildcard(name))
      runtime_.Fail(failure::kBadFileName, kMainModule, kPlaceOpen);
    if (!drives_.count(key[0]) || !directories_.count(Parent(key)))
      runtime_.Fail(failure::kPathNotFound, kMainModule, kPlaceOpen);
    if (directories_.count(key)) runtime_.Fail(failure::kPathNotFound, kMainModule, kPlaceOpen);
    bool exists = files_.count(key) != 0;
    switch (mode) {
      case FileMode::Binary:
      case FileMode::Input:
        if (!exists) runtime_.Fail(failure::kFileNotFound, kMainModule, kPlaceOpen);
        break;
      case FileMode::Output:
        files_[key].clear();
        break;
      case FileMode::Append: {
        std::string& bytes = files_[key];
        size_t from = bytes.size() > 128 ? bytes.size() - 128 : 0;
        size_t mark = bytes.find('\x1a', from);
        if (mark != std::string::npos) bytes.resize(mark);
        break;
      }
    }
  }
  int handle = nextHandle_++;
  handles_[handle] = Handle{key, mode, 0};
  return handle;
}

int32_t ScriptedDos::Length(int handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  auto file = files_.find(it->second.key);
  return file == files_.end() ? 0 : static_cast<int32_t>(file->second.size());
}

int32_t ScriptedDos::ReadAt(int handle, int32_t position, char* buffer, int32_t count) {
  ++readCalls;
  auto it = handles_.find(handle);
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  auto file = files_.find(it->second.key);
  if (file == files_.end() || position < 1 || count <= 0) return 0;
  const std::string& bytes = file->second;
  size_t start = static_cast<size_t>(position - 1);
  if (start >= bytes.size()) return 0;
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
  size_t& pos = it->second.linePos;
  if (pos >= bytes.size() || bytes[pos] == '\x1a') return false;
  line.clear();
  while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n' && bytes[pos] != '\x1a')
    line += bytes[pos++];
  if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
  if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  return true;
}

void ScriptedDos::Write(int handle, std::string_view bytes) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, kPlaceIo);
  const std::string& key = it->second.key;
  auto failing = failWrites_.find(key);
  if (failing != failWrites_.end()) {
    std::string text = failing->second;
    failWrites_.erase(failing);
    runtime_.Fail(text, kMainModule, kPlaceIo);
  }
  if (key == "DEV:NUL") return;
  if (key.rfind("DEV:", 0) == 0)
    devices_[key].append(bytes);
  else
    files_[key].append(bytes);
}

void ScriptedDos::Close(int handle) {
  handles_.erase(handle);
}

void ScriptedDos::CloseAll() {
  handles_.clear();
}

}  // namespace kivo
