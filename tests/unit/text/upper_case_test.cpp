// The upper-casing table: a-z, the code page 850 accented letters, and every other byte
// unchanged.
#include "text/upper_case.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kivo {
namespace {

// The accented letters and their capitals, as the search folds them.
const std::map<int, int> kAccented = {
    {129, 154}, {130, 144}, {131, 182}, {132, 142}, {133, 183}, {134, 143}, {135, 128}, {136, 210},
    {137, 211}, {138, 212}, {139, 216}, {140, 215}, {141, 222}, {145, 146}, {147, 226}, {148, 153},
    {149, 227}, {150, 234}, {151, 235}, {152, 89},  {155, 157}, {160, 181}, {161, 214}, {162, 224},
    {163, 233}, {164, 165}, {166, 65},  {167, 79},  {198, 199}, {228, 229}, {231, 232}, {236, 237},
};

TEST(UpperCase, EveryByteMapsAsTheTableSays) {
  for (int c = 0; c < 256; ++c) {
    int expected = c;
    if (c >= 'a' && c <= 'z') expected = c - 'a' + 'A';
    if (auto it = kAccented.find(c); it != kAccented.end()) expected = it->second;
    EXPECT_EQ(UpperCaseChar(static_cast<unsigned char>(c)), expected) << "byte " << c;
  }
}

TEST(UpperCase, StringsKeepTheirLengthAndOtherBytes) {
  std::string mixed = "Hello, World! 42 [x]{z}";
  mixed += '\xa4';  // 164 -> 165
  mixed += '\x98';  // 152 -> Y
  mixed += '\0';
  mixed += '\xff';
  std::string expected = "HELLO, WORLD! 42 [X]{Z}";
  expected += '\xa5';
  expected += 'Y';
  expected += '\0';
  expected += '\xff';
  EXPECT_EQ(UpperCase(mixed), expected);

  std::string inPlace = mixed;
  UpperCaseInPlace(inPlace);
  EXPECT_EQ(inPlace, expected);
  EXPECT_EQ(UpperCase(""), "");
}

}  // namespace
}  // namespace kivo
