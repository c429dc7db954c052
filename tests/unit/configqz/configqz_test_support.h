// Helpers for the configqz tests: a scratch directory, files in it, fake viewer images (MZ
// and ELF) with the four slots in their load image, and a way to run the tool's commands.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "configqz/commands.h"
#include "document/tail.h"
#include "support/scratch_dir.h"

namespace configqz_test {

using kivo::ScratchDir;

constexpr const char* kNameSlot = "<0>=<<KIVO    >>";
constexpr const char* kTitleSlot = "<1>=<<KIVO User's Guide             >>";
constexpr const char* kDateSlot = "<2>=<<01/01/26 00:00>>";
constexpr const char* kDefaultsSlot = ">>>>/-MONO /PLPT1: . ***<<<<";

// The slots as the viewer lays them out: one record, each slot NUL-terminated.
inline std::string SlotRecord(const char* name = kNameSlot, const char* title = kTitleSlot,
                              const char* date = kDateSlot, const char* defaults = kDefaultsSlot) {
  std::string s;
  for (const char* slot : {name, title, date, defaults}) {
    s += slot;
    s += '\0';
  }
  return s;
}

inline void PutLE(std::string& s, size_t at, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// An MZ image of imageLength bytes (a multiple of 512 plus lastPageBytes) with payload at 512.
inline std::string MzViewer(const std::string& payload, int32_t imageLength = 4096) {
  std::string s(static_cast<size_t>(imageLength), '\0');
  s[0] = 'M';
  s[1] = 'Z';
  const int32_t last = imageLength % 512;
  const int32_t pages = imageLength / 512 + (last != 0 ? 1 : 0);
  PutLE(s, 2, static_cast<uint64_t>(last), 2);
  PutLE(s, 4, static_cast<uint64_t>(pages), 2);
  s.replace(512, payload.size(), payload);
  return s;
}

// A little ELF64 file: header, one PROGBITS section holding payload, section headers last.
inline std::string ElfViewer(const std::string& payload) {
  std::string s(64, '\0');
  std::memcpy(s.data(),
              "\x7f"
              "ELF",
              4);
  s[4] = 2;
  s[5] = 1;
  s[6] = 1;
  const size_t dataOffset = 64;
  s += payload;
  while (s.size() % 8 != 0) s.push_back('\0');
  const size_t shoff = s.size();
  s.append(2 * 64, '\0');
  PutLE(s, 0x28, shoff, 8);
  PutLE(s, 0x34, 64, 2);
  PutLE(s, 0x3A, 64, 2);
  PutLE(s, 0x3C, 2, 2);
  const size_t section = shoff + 64;
  PutLE(s, section + 4, 1, 4);  // PROGBITS
  PutLE(s, section + 24, dataOffset, 8);
  PutLE(s, section + 32, payload.size(), 8);
  return s;
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A case's name as a test name: letters and digits, everything else "_".
inline std::string CaseName(std::string name) {
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

inline Outcome RunTool(const std::vector<std::string>& words) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = configqz::Run(words, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace configqz_test
