// The second half of the configuration step: the default colour scheme, the settings file
// KIVO.INI and the four attribute bytes. The attributes are always made from the pairs as the
// file left them, after every record was read.
#include "startup/settings.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "startup/options.h"
#include "text/input_field.h"
#include "text/number.h"
#include "text/strings.h"
#include "viewer/ruler.h"

namespace kivo {

namespace {

constexpr int16_t kInvalidRecordPause = 50;  // tenths of a second
// The longest record: what DOS's line input takes. A longer line is an invalid record.
constexpr size_t kLongestRecord = 255;

std::string TrimBlanks(std::string_view s) {
  size_t start = s.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(' ');
  return std::string(s.substr(start, end - start + 1));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The COLOR field at 1-based position from, length characters; empty beyond the line's end.
int16_t ColorField(const std::string& line, size_t from, size_t length) {
  if (from > line.size()) return 0;
  return ReadNumber(std::string_view(line).substr(from - 1, length)).rounded;
}

void ApplyColorRecord(ColorScheme& c, const std::string& line) {
  c.textColors = {ColorField(line, 7, 2), ColorField(line, 9, 1)};
  c.barColors = {ColorField(line, 11, 2), ColorField(line, 13, 1)};
  c.markColors = {ColorField(line, 15, 2), ColorField(line, 17, 1)};
  c.foundColors = {ColorField(line, 19, 2), ColorField(line, 21, 1)};
}

// The field takes the value with its escapes expanded; false (the field unchanged) when an
// escape is not a character.
bool SetEscaped(std::string& field, std::string value) {
  if (!ExpandEscapes(value)) return false;
  field = std::move(value);
  return true;
}

// The message stays for the user to read until the pause ends or a key is pressed. A click is
// no key here, and what the mouse did meanwhile is dropped: it is no command for the viewer.
void InvalidRecord(Program& p, std::string_view line) {
  Machine& m = p.machine;
  PrintLines(m, "Invalid record type in KIVO.INI: \1\n", line);
  WaitKey(m, 0, kInvalidRecordPause);
  if (p.view.mousePresent != 0) {
    int16_t left = 0, right = 0;
    m.mouse.GetPresses(left, right);
    m.mouse.GetWheel();
  }
}

// One line of the settings file, by the line grammar; keys tested in this order.
void ApplySettingsLine(Program& p, const std::string& raw) {
  if (raw.size() > kLongestRecord) {
    // Shown as far as DOS's line input would have read it.
    InvalidRecord(p, TrimBlanks(std::string_view(raw).substr(0, kLongestRecord)));
    return;
  }
  std::string line = TrimBlanks(raw);
  if (line.empty()) return;
  if (line[0] == ':' || line[0] == ';' || line[0] == '\'') return;
  if (StartsWith(line, "/*")) return;
  std::string key = UpperAscii(line);
  bool valid = true;
  if (StartsWith(key, "PORT=")) {
    // The user's own file: any device or file, or nothing, as written. A device's output goes
    // where the user's environment connects it; nothing here can name a command.
    p.printer.port = line.substr(5);
  } else if (StartsWith(key, "PTYPE=")) {
    // Accepted for older settings files; it has no effect.
  } else if (StartsWith(key, "INITT=")) {
    valid = SetEscaped(p.printer.INITT, line.substr(6));
  } else if (StartsWith(key, "INITW=")) {
    valid = SetEscaped(p.printer.INITW, line.substr(6));
  } else if (StartsWith(key, "AFTERF=")) {
    valid = SetEscaped(p.printer.AFTERF, line.substr(7));
  } else if (StartsWith(key, "AFTERP=")) {
    valid = SetEscaped(p.printer.AFTERP, line.substr(7));
  } else if (StartsWith(line, "COLOR=")) {
    ApplyColorRecord(p.colors, line);
  } else {
    valid = false;
  }
  if (!valid) InvalidRecord(p, line);
}

// The first candidate that exists, or "" when none does.
std::string FindSettingsFile(Dos& dos) {
  if (dos.FileExists("C:\\KIVO.INI")) return "C:\\KIVO.INI";
  if (dos.FileExists("KIVO.INI")) return "KIVO.INI";
  std::string path = dos.GetProgramPath();
  int16_t slash = 0;
  RINSTR(path, "\\", slash);
  std::string candidate = slash > 0 ? path.substr(0, static_cast<size_t>(slash)) : std::string();
  candidate += "KIVO.INI";
  if (dos.FileExists(candidate)) return candidate;
  return {};
}

}  // namespace

bool ExpandEscapes(std::string& value) {
  if (UpperAscii(value) == "(NONE)") value.clear();
  size_t slash = value.find('/');
  while (slash != std::string::npos) {
    // Up to three digits after the "/"; the end of the value counts as a digit.
    size_t digits = 0;
    bool allDigits = true;
    for (size_t k = 1; k <= 3; ++k) {
      size_t at = slash + k;
      if (at >= value.size()) continue;
      if (!IsDigit(value[at])) {
        allDigits = false;
        break;
      }
      ++digits;
    }
    if (allDigits) {
      int code = 0;
      for (size_t k = 1; k <= digits; ++k) code = code * 10 + (value[slash + k] - '0');
      if (code > 255) return false;
      value.replace(slash, digits + 1, 1, static_cast<char>(code));
    }
    // The character just made is never looked at again, even when it is a "/".
    slash = value.find('/', slash + 1);
  }
  return true;
}

void MakeAttribute(int16_t fg, int16_t bg, int16_t& attribute) {
  attribute = AttributeOf(fg, bg);
}

void LoadSettings(Program& p) {
  Machine& m = p.machine;
  ColorScheme& c = p.colors;
  if (p.monoRequested) {
    c.textColors = {15, 0};
    c.barColors = {0, 7};
    c.markColors = {0, 7};
    c.foundColors = {15, 7};
  } else {
    c.textColors = {15, 0};
    c.barColors = {15, 1};
    c.markColors = {15, 7};
    c.foundColors = {14, 3};
  }

  p.view.rulerOn = 0;
  p.view.rulerColumn = 0;
  BuildRulerTemplate(p);
  p.lineTable(0) = -1;

  // Where the output is a file or a pipe only the text goes out: colours and printer do not
  // matter, and the file's messages would land in the text.
  if (!p.skipSettingsFile && !m.display.TextOnly()) {
    std::string name = FindSettingsFile(m.dos);
    if (!name.empty()) {
      PrintLines(m, "Using \1...\n", name);
      int file = m.dos.Open(name, FileMode::Input);
      std::string line;
      while (m.dos.ReadLine(file, line)) ApplySettingsLine(p, line);
      m.dos.Close(file);
    }
  }

  MakeAttribute(c.markColors.fg, c.markColors.bg, c.markAttr);
  MakeAttribute(c.barColors.fg, c.barColors.bg, c.barAttr);
  MakeAttribute(c.textColors.fg, c.textColors.bg, c.textAttr);
  MakeAttribute(c.foundColors.fg, c.foundColors.bg, c.foundAttr);
}

}  // namespace kivo
