// EXTFSPEC: a typed file specification to a complete DOS path in capitals with an 8.3 name.
// While it is built the result holds the directory part only and always ends in "\".
#include "text/extfspec.h"

#include <string_view>

#include "platform/dos_names.h"

namespace kivo {

namespace {

bool RefusedCharacter(unsigned char c) {
  return c < 32 || c == 127 || c == '"' ||
         std::string_view("+,;<=>[]|").find(static_cast<char>(c)) != std::string_view::npos;
}

bool Holds(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}

// The result without its trailing "\", for the directory test.
std::string WithoutTrailingSlash(const std::string& result) {
  return result.substr(0, result.size() - 1);
}

}  // namespace

void EXTFSPEC(Dos& dos, const std::string& specification, const std::string& defaultExtension,
              std::string& result, int16_t& status) {
  // The typed name is copied first: the caller may pass the same string as result.
  std::string s = UpperAscii(specification);
  std::string e = UpperAscii(defaultExtension);
  result.clear();
  status = 0;
  if (s.empty()) status = -1;

  e = !e.empty() && e[0] == '.' ? e.substr(1, 3) : e.substr(0, 3);

  // Every character is checked, even after a fault.
  for (char& c : s) {
    if (RefusedCharacter(static_cast<unsigned char>(c))) status = -1;
    if (c == '/') c = '\\';
  }
  if (status == -1) return;

  // Drive.
  std::string drive;
  size_t colon = s.find(':');
  if (colon == std::string::npos) {
    drive = dos.GetCurrentDrive();
  } else if (colon == 1) {
    drive = s.substr(0, 1);
    s.erase(0, 2);
    std::string previous = dos.GetCurrentDrive();
    if (drive != previous) {
      dos.SetCurrentDrive(drive);
      if (dos.GetCurrentDrive() != drive) status = 1;
      dos.SetCurrentDrive(previous);
    }
  } else {
    status = -1;
  }
  if (Holds(s, ':')) status = -1;
  result = drive + ":\\";
  if (status == -1) return;

  // Starting point: the root, or the drive's current directory.
  if (!s.empty() && s[0] == '\\') {
    s.erase(0, 1);
  } else {
    std::string current = dos.GetCurrentDirectory(drive);
    if (!current.empty()) current.erase(0, 1);
    if (!current.empty()) result += current + "\\";
  }

  // Directory components; the first pass always runs, further ones only while sound.
  bool found = false;
  do {
    if (s == "." || s == "..") s += '\\';
    size_t p = s.find('\\');
    found = p != std::string::npos;
    if (!found) break;
    if (p == 0) {
      status = -1;
      break;
    }
    std::string c = s.substr(0, p);
    s.erase(0, p + 1);
    if (c == "..") {
      if (result.size() > 3) {
        result.pop_back();
        while (result.back() != '\\') result.pop_back();
      } else {
        status = -1;
      }
    } else if (c != ".") {
      size_t q = c.find('.');
      if (q != std::string::npos) {
        std::string name = c.substr(0, q).substr(0, 8);
        std::string extension = c.substr(q + 1, 3);
        if (Holds(extension, '.')) status = -1;  // the loop ends after this level
        result += name + "." + extension + "\\";
      } else {
        result += c.substr(0, 8) + "\\";
      }
    }
  } while (found && status == 0);
  if (status == -1) return;

  // File name.
  std::string n = s;
  size_t q = n.find('.');
  if (q != std::string::npos) {
    std::string name = n.substr(0, q).substr(0, 8);
    std::string extension = n.substr(q + 1, 3);
    if (Holds(name, '.') || Holds(extension, '.')) status = -1;
    n = name + "." + extension;
  } else {
    n = n.substr(0, 8);
  }

  // Completion.
  if (!n.empty() && status != 0) {
    result += n;
    if (!Holds(n, '.')) result += "." + e;
    return;
  }
  if (!n.empty()) {
    if (dos.DirectoryExists(result + n)) {
      result += n + "\\*.*";
      return;
    }
    if (result.size() > 3 && !dos.DirectoryExists(WithoutTrailingSlash(result))) status = 2;
    result += n;
    if (!Holds(n, '.')) result += "." + e;
    return;
  }
  if (result.size() > 3 && !dos.DirectoryExists(WithoutTrailingSlash(result))) status = 2;
  result += "*.*";
}

}  // namespace kivo
