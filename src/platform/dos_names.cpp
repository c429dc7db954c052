// DOS name rules shared by the host and the scripted DOS.
#include "platform/dos_names.h"

#include <algorithm>
#include <utility>

namespace kivo {

char UpperAsciiChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAsciiChar(c);
  return out;
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

bool RefusedNameCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // The unsigned copy matters: where char is signed, a byte from 128 up would be negative, pass
  // the test for below 32 and be refused.
  return u < 32 || u == 127 || std::string_view("\"|<>+,;=[]").find(c) != std::string_view::npos;
}

int DriveNumber(std::string_view drive) {
  if (drive.empty()) return 0;
  // The low five bits are the same for both cases: "C" (43h) and "c" (63h) both give 3, while "["
  // (5Bh) gives 27 and so -1.
  int number = static_cast<unsigned char>(drive[0]) & 31;
  return number <= 26 ? number : -1;
}

namespace {

// The 11-character form of a name or pattern: 8 base characters and 3 of the extension.
void ElevenCharacterForm(std::string_view name, char form[11]) {
  // Without a dot, find gives npos and substr takes the whole name as the base.
  const size_t dot = name.find('.');
  const std::string_view parts[2] = {name.substr(0, dot), dot == std::string_view::npos
                                                              ? std::string_view()
                                                              : name.substr(dot + 1)};
  int at = 0;
  for (int k = 0; k < 2; ++k) {
    const int width = k == 0 ? 8 : 3;
    int n = 0;
    for (char c : parts[k]) {
      if (n == width) break;
      if (c == '*') {
        while (n < width) form[at + n++] = '?';
        break;
      }
      form[at + n++] = UpperAsciiChar(c);
    }
    while (n < width) form[at + n++] = ' ';
    at += width;
  }
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  char want[11], have[11];
  ElevenCharacterForm(pattern, want);
  ElevenCharacterForm(name, have);
  // Only the pattern's "?" is a wildcard; one in the name is compared as a plain character.
  for (int i = 0; i < 11; ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

void SplitFileWords(std::string_view words, const std::function<bool(std::string_view)>& namesFile,
                    std::string& fileWords, std::string& rest) {
  fileWords.clear();
  std::string others;
  for (size_t at = 0; at < words.size();) {
    // A last word without its NUL ends at the end of words, and the step past it then ends the
    // loop.
    const size_t end = std::min(words.find('\0', at), words.size());
    const std::string_view word = words.substr(at, end - at);
    at = end + 1;
    // namesFile is asked last, only for a word that passed every other test. A lone "-" gets that
    // far too.
    if (!word.empty() && (word[0] != '-' || word == "-") && word[0] != '@' && !HasWildcard(word) &&
        UpperAscii(word) != "HELP" && DeviceName(word).empty() && namesFile(word)) {
      fileWords += word;
      fileWords += '\0';
    } else {
      if (!others.empty()) others += ' ';
      others += word;
    }
  }
  if (!fileWords.empty()) rest = std::move(others);
}

std::string DeviceName(std::string_view name, std::string* directory) {
  std::string n = UpperAscii(name);
  // Only "BIN" is cut here and the next line takes the colon: "LPT1:BIN" becomes "LPT1:", then
  // "LPT1". A bare "C:" is too short to lose its colon.
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ":BIN") == 0) n.resize(n.size() - 3);
  if (n.size() > 2 && n.back() == ':') n.pop_back();
  // The device's name is the last level; what comes before it is the directory.
  size_t start = n.find_last_of("\\/");
  if (start != std::string::npos) {
    ++start;
  } else {
    // With no separator a drive prefix still counts as the directory: "C:PRN" splits into "C:" and
    // "PRN".
    start = n.size() >= 2 && n[1] == ':' ? 2 : 0;
  }
  // DOS matches a device by the name before the extension.
  std::string device = n.substr(start);
  device = device.substr(0, device.find('.'));
  const bool numbered = device.size() == 4 && device[3] >= '1' && device[3] <= '4' &&
                        (device.compare(0, 3, "LPT") == 0 || device.compare(0, 3, "COM") == 0);
  if (!numbered && device != "PRN" && device != "AUX" && device != "NUL") return {};
  // start was found in n but fits name as well, since capitals keep the length and only the tail
  // was cut.
  if (directory) *directory = std::string(name.substr(0, start));
  return device;
}

// Compares capitals only, as DeviceName returns them. Any other name comes back as a view of the
// caller's characters, which must outlive it.
std::string_view PortOfDevice(std::string_view device) {
  if (device == "PRN") return "LPT1";
  if (device == "AUX") return "COM1";
  return device;
}

bool IsPrinterPortName(std::string_view port) {
  std::string directory;
  std::string device = DeviceName(port, &directory);
  // A drive prefix alone is refused too: "C:LPT1" leaves "C:" as its directory.
  if (device.empty() || !directory.empty()) return false;
  if (device == "AUX" || device.compare(0, 3, "COM") == 0) return false;
  // Only the bare name and its ":" form: no extension, no raw suffix.
  std::string upper = UpperAscii(port);
  return upper == device || upper == device + ":";
}

}  // namespace kivo
