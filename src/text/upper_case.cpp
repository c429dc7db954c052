// The program's upper-casing: a-z become A-Z and a fixed table maps the accented lower-case
// letters of code page 850 (and 152, 166, 167) to capitals; every other byte stays as it is.
#include "text/upper_case.h"

#include <array>

namespace kivo {

namespace {

struct CaseMapping {
  unsigned char from;
  unsigned char to;
};

constexpr CaseMapping kAccented[] = {
    {129, 154}, {130, 144}, {131, 182}, {132, 142}, {133, 183}, {134, 143}, {135, 128}, {136, 210},
    {137, 211}, {138, 212}, {139, 216}, {140, 215}, {141, 222}, {145, 146}, {147, 226}, {148, 153},
    {149, 227}, {150, 234}, {151, 235}, {152, 89},  {155, 157}, {160, 181}, {161, 214}, {162, 224},
    {163, 233}, {164, 165}, {166, 65},  {167, 79},  {198, 199}, {228, 229}, {231, 232}, {236, 237},
};

// The 256-entry table, built once.
constexpr std::array<unsigned char, 256> BuildTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c)
    table[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
  for (const CaseMapping& mapping : kAccented) table[mapping.from] = mapping.to;
  return table;
}

constexpr std::array<unsigned char, 256> kUpperTable = BuildTable();

}  // namespace

unsigned char UpperCaseChar(unsigned char c) {
  return kUpperTable[c];
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  UpperCaseInPlace(out);
  return out;
}

void UpperCaseInPlace(std::string& s) {
  for (char& c : s) c = static_cast<char>(kUpperTable[static_cast<unsigned char>(c)]);
}

}  // namespace kivo
