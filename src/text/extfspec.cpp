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

bool Holds(std::string_view s, char c) {
  return s.find(c) != std::string_view::npos;
}

// Appends c as an 8.3 name: up to 8 characters before its first ".", then, when it has one,
// the "." and up to 3 characters after it. False when those 3 hold another ".".
bool AppendShortName(std::string& out, std::string_view c) {
  const size_t q = c.find('.');
  out.append(c.substr(0, q < 8 ? q : 8));
  if (q == std::string_view::npos) return true;
  const std::string_view extension = c.substr(q + 1, 3);
  out += '.';
  out.append(extension);
  return !Holds(extension, '.');
}

// The result without its trailing "\", for the directory test.
std::string_view WithoutTrailingSlash(const std::string& result) {
  return std::string_view(result).substr(0, result.size() - 1);
}

}  // namespace

void EXTFSPEC(Dos& dos, const std::string& specification, const std::string& defaultExtension,
              std::string& result, int16_t& status) {
  // The typed name is copied first: the caller may pass the same string as result.
  std::string typed = UpperAscii(specification);
  const std::string extensions = UpperAscii(defaultExtension);
  result.clear();
  status = 0;
  if (typed.empty()) status = -1;

  std::string_view e = extensions;
  if (!e.empty() && e[0] == '.') e.remove_prefix(1);
  e = e.substr(0, 3);

  // Every character is checked, even after a fault.
  for (char& c : typed) {
    if (RefusedCharacter(static_cast<unsigned char>(c))) status = -1;
    if (c == '/') c = '\\';
  }
  if (status == -1) return;
  std::string_view s = typed;

  // Drive.
  std::string drive;
  size_t colon = s.find(':');
  if (colon == std::string_view::npos) {
    drive = dos.GetCurrentDrive();
  } else if (colon == 1) {
    drive.assign(1, s[0]);
    s.remove_prefix(2);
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
  result = drive;
  result += ":\\";
  if (status == -1) return;

  // Starting point: the root, or the drive's current directory.
  if (!s.empty() && s[0] == '\\') {
    s.remove_prefix(1);
  } else {
    std::string current = dos.GetCurrentDirectory(drive);
    if (current.size() > 1) {
      result.append(current, 1);
      result += '\\';
    }
  }

  // Directory components; the first pass always runs, further ones only while sound. A
  // last component of "." or ".." is a directory too.
  bool found = false;
  do {
    size_t p = s == "." || s == ".." ? s.size() : s.find('\\');
    found = p != std::string_view::npos;
    if (!found) break;
    if (p == 0) {
      status = -1;
      break;
    }
    const std::string_view c = s.substr(0, p);
    s.remove_prefix(p < s.size() ? p + 1 : p);
    if (c == "..") {
      if (result.size() > 3) {
        result.pop_back();
        while (result.back() != '\\') result.pop_back();
      } else {
        status = -1;
      }
    } else if (c != ".") {
      if (!AppendShortName(result, c)) status = -1;  // the loop ends after this level
      result += '\\';
    }
  } while (found && status == 0);
  if (status == -1) return;

  // File name.
  std::string n;
  if (!AppendShortName(n, s)) status = -1;

  // Completion.
  if (!n.empty() && status == 0 && dos.DirectoryExists(result + n)) {
    result += n;
    result += "\\*.*";
    return;
  }
  if ((n.empty() || status == 0) && result.size() > 3 &&
      !dos.DirectoryExists(WithoutTrailingSlash(result)))
    status = 2;
  if (n.empty()) {
    result += "*.*";
    return;
  }
  result += n;
  if (!Holds(n, '.')) {
    result += '.';
    result.append(e);
  }
}

}  // namespace kivo
