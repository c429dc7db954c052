// The executable tail reader: image length by the MZ page rule and by ELF content, the chain
// walk over tail blocks, and refusals on short or impossible input.
#include "document/tail.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kivo {
namespace {

// The returned reader holds a reference to the string, so the string must outlive each call. A
// temporary is fine only when the reader is used up within the same full expression, as in the
// one-line expectations below. An offset that is negative or at or past the end gives 0, and a
// request that crosses the end gives the bytes that are left, so callers see short reads as they
// would from a file.
ByteReader ReaderOver(const std::string& bytes) {
  return [&bytes](int64_t offset, char* buffer, int64_t count) -> int64_t {
    if (offset < 0 || offset >= static_cast<int64_t>(bytes.size())) return 0;
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - offset);
    std::memcpy(buffer, bytes.data() + offset, static_cast<size_t>(n));
    return n;
  };
}

// Writes the low byte first and grows the string with zeros when the field lies past its end. With
// width 2, 161 becomes A1 00.
void PutLE(std::string& s, size_t at, uint64_t v, int width) {
  if (s.size() < at + static_cast<size_t>(width)) s.resize(at + static_cast<size_t>(width), '\0');
  for (int i = 0; i < width; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Only the signature and the two page fields are set. The size must be at least 2 for the
// signature, while PutLE would stretch the string to the 6 bytes the fields need.
std::string MzFile(uint16_t lastPageBytes, uint16_t pageCount, size_t size) {
  std::string s(size, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  PutLE(s, 2, lastPageBytes, 2);
  PutLE(s, 4, pageCount, 2);
  return s;
}

struct MzCase {
  uint16_t lastPageBytes;
  uint16_t pageCount;
  int32_t imageLength;
};

class MzRule : public ::testing::TestWithParam<MzCase> {};

// The file is 64 bytes long whatever length its header claims, so the expected length has to come
// from the page fields alone: 464 and 161 give 160 * 512 + 464 = 82384. A last page count of 0
// means the last page is full, so 0 and 161 give 161 * 512 = 82432.
TEST_P(MzRule, ImageLengthFollowsThePageRule) {
  const MzCase c = GetParam();
  EXPECT_EQ(MzImageLength(c.lastPageBytes, c.pageCount), c.imageLength);
  const std::string file = MzFile(c.lastPageBytes, c.pageCount, 64);
  const auto info = FindImageLength(ReaderOver(file));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->kind, ImageKind::Mz);
  EXPECT_EQ(info->imageLength, c.imageLength);
}

INSTANTIATE_TEST_SUITE_P(Tail, MzRule,
                         ::testing::Values(MzCase{464, 161, 82384},  // the delivered copy
                                           MzCase{0, 161, 82432},    // exact multiple of 512
                                           MzCase{32, 1, 32},        // a header-sized page
                                           MzCase{0, 1, 512}, MzCase{511, 2, 1023},
                                           MzCase{0, 65535, 65535 * 512},  // needs 32 bits
                                           MzCase{17, 65535, 65534 * 512 + 17}));

TEST(TailMz, ZmSignatureIsAnMzFile) {
  std::string file = MzFile(464, 161, 16);
  file[0] = 'Z';
  file[1] = 'M';
  const auto info = FindImageLength(ReaderOver(file));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->imageLength, 82384);
}

// The bare formula may go negative: (0 - 1) * 512 + 100 = -412. The three headers claim images of
// 0, 1 and -412 bytes, and FindImageLength has to turn each down instead of passing the number on.
TEST(TailMz, ImageEndingInsideItsHeaderIsRefused) {
  EXPECT_EQ(MzImageLength(100, 0), -412);
  EXPECT_FALSE(FindImageLength(ReaderOver(MzFile(0, 0, 64))).has_value());
  EXPECT_FALSE(FindImageLength(ReaderOver(MzFile(1, 1, 64))).has_value());
  EXPECT_FALSE(FindImageLength(ReaderOver(MzFile(100, 0, 64))).has_value());
}

// The big-endian and unknown-class entries are padded to 64 bytes, a whole ELF64 header, so being
// short is not what gets them refused. The last entry has the right class and byte order but holds
// only 26 of those 64 bytes.
TEST(TailHeader, ShortOrUnknownHeadersAreRefused) {
  const std::vector<std::string> files = {
      "",
      "MZ\x01",                // header cut before pageCount
      "MZ\x10\x00\x02",        // five bytes
      "#!/bin/sh\necho hi\n",  // neither MZ nor ELF
      std::string("\x7f"
                  "ELF\x02\x02",
                  6) +
          std::string(58, '\0'),  // big-endian ELF
      std::string("\x7f"
                  "ELF\x03\x01",
                  6) +
          std::string(58, '\0'),  // unknown class
      std::string("\x7f"
                  "ELF\x02\x01",
                  6) +
          std::string(20, '\0'),  // ELF64 header cut
  };
  for (const std::string& f : files) {
    EXPECT_FALSE(FindImageLength(ReaderOver(f)).has_value()) << "file of " << f.size();
  }
}

// A small ELF built byte by byte: sections and segments at chosen places.
struct ElfSection {
  // Type 8 is a nobits section: its size counts memory, not bytes in the file.
  uint32_t type;
  uint64_t offset;
  uint64_t size;
};
struct ElfSegment {
  uint64_t offset;
  uint64_t filesz;
};

// Offsets and entry sizes follow the ELF layout of the chosen class, with unused bytes filled with
// 'x'. Each table must fit inside fileSize, because the memset calls write straight into the
// string and do not grow it. Segments are written after sections, so overlapping tables would
// leave the segment bytes on top.
std::string BuildElf(bool is64, uint64_t shoff, const std::vector<ElfSection>& sections,
                     uint64_t phoff, const std::vector<ElfSegment>& segments, size_t fileSize) {
  std::string s(fileSize, 'x');
  const int word = is64 ? 8 : 4;
  const size_t headerSize = is64 ? 64 : 52;
  std::memset(s.data(), 0, headerSize);
  // The literal is split because a hex escape takes every hex digit that follows, and the E would
  // become part of it.
  std::memcpy(s.data(),
              "\x7f"
              "ELF",
              4);
  // Class 2 is 64-bit and 1 is 32-bit; the 1 in the next byte means little-endian.
  s[4] = is64 ? 2 : 1;
  s[5] = 1;
  const size_t shentsize = is64 ? 64 : 40;
  const size_t phentsize = is64 ? 56 : 32;
  PutLE(s, is64 ? 0x20 : 0x1C, phoff, word);
  PutLE(s, is64 ? 0x28 : 0x20, shoff, word);
  PutLE(s, is64 ? 0x36 : 0x2A, phentsize, 2);
  PutLE(s, is64 ? 0x38 : 0x2C, segments.size(), 2);
  PutLE(s, is64 ? 0x3A : 0x2E, shentsize, 2);
  PutLE(s, is64 ? 0x3C : 0x30, sections.size(), 2);
  for (size_t i = 0; i < sections.size(); ++i) {
    const size_t at = shoff + i * shentsize;
    std::memset(s.data() + at, 0, shentsize);
    PutLE(s, at + 4, sections[i].type, 4);
    PutLE(s, at + (is64 ? 24 : 16), sections[i].offset, word);
    PutLE(s, at + (is64 ? 32 : 20), sections[i].size, word);
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    const size_t at = phoff + i * phentsize;
    std::memset(s.data() + at, 0, phentsize);
    PutLE(s, at + (is64 ? 8 : 4), segments[i].offset, word);
    PutLE(s, at + (is64 ? 32 : 16), segments[i].filesz, word);
  }
  s.resize(fileSize);
  return s;
}

// In each case the furthest content lies beyond the headers and tables of both classes, so one
// expected length serves 32-bit and 64-bit files alike.
struct ElfCase {
  const char* what;
  uint64_t shoff;
  std::vector<ElfSection> sections;
  uint64_t phoff;
  std::vector<ElfSegment> segments;
  size_t fileSize;
  int64_t imageLength;
};

class ElfContent : public ::testing::TestWithParam<std::tuple<bool, ElfCase>> {};

TEST_P(ElfContent, ImageEndsAtTheFurthestContent) {
  const bool is64 = std::get<0>(GetParam());
  const ElfCase& c = std::get<1>(GetParam());
  const std::string file = BuildElf(is64, c.shoff, c.sections, c.phoff, c.segments, c.fileSize);
  const auto info = FindImageLength(ReaderOver(file));
  ASSERT_TRUE(info.has_value()) << c.what;
  EXPECT_EQ(info->kind, ImageKind::Elf) << c.what;
  EXPECT_EQ(info->imageLength, c.imageLength) << c.what;
}

// The end of a section or segment is offset plus size: 600 + 900 = 1500 in the first case. In the
// second the nobits section would reach 5700 but is left out, so 600 + 100 = 700 wins.
const ElfCase kElfCases[] = {
    {"section bytes beyond the table", 300, {{1, 600, 900}}, 0, {}, 2000, 1500},
    {"nobits section has no bytes", 300, {{1, 600, 100}, {8, 700, 5000}}, 0, {}, 2000, 700},
    {"segment beyond everything", 300, {{1, 400, 10}}, 100, {{0, 1800}}, 2500, 1800},
    {"program headers only", 0, {}, 64, {{0, 200}}, 600, 200},
};

INSTANTIATE_TEST_SUITE_P(Tail, ElfContent,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kElfCases)));

// Where the answer depends on the class: the size of the section headers and the file header.
class ElfTableEnd : public ::testing::TestWithParam<bool> {};

// Sections end at 520 and the segment at 400, so the section table decides: 1000 + 3 * 64 = 1192,
// or 1120 with 40-byte entries. With no tables at all, the file header itself is the least the
// image can be.
TEST_P(ElfTableEnd, SectionTableAndHeaderSizeCount) {
  const bool is64 = GetParam();
  // Section headers last, as linkers write them.
  const std::string withTable =
      BuildElf(is64, 1000, {{0, 0, 0}, {1, 200, 300}, {3, 500, 20}}, 100, {{0, 400}}, 1400);
  auto info = FindImageLength(ReaderOver(withTable));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->imageLength, 1000 + 3 * (is64 ? 64 : 40));

  const std::string bare = BuildElf(is64, 0, {}, 0, {}, 200);
  info = FindImageLength(ReaderOver(bare));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->imageLength, is64 ? 64 : 52);
}

// Both cuts leave the first entry whole and the second one partial, for example 1074 bytes where
// the 64-bit section table needs 1128. The whole file must be refused, not measured by the entry
// that survived.
TEST_P(ElfTableEnd, TruncatedTablesAreRefused) {
  const bool is64 = GetParam();
  // The section table runs past the end of the bytes that can be read.
  std::string file = BuildElf(is64, 1000, {{1, 200, 300}, {1, 500, 20}}, 0, {}, 2000);
  file.resize(1000 + (is64 ? 64 : 40) + 10);
  EXPECT_FALSE(FindImageLength(ReaderOver(file)).has_value());
  // The program header table is cut.
  file = BuildElf(is64, 0, {}, 100, {{0, 200}, {0, 300}}, 1000);
  file.resize(100 + (is64 ? 56 : 32) + 3);
  EXPECT_FALSE(FindImageLength(ReaderOver(file)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Tail, ElfTableEnd, ::testing::Bool());

// In 64 bits the sum wraps to 0x100, which is below the table's end at 364, so an unchecked
// addition would quietly yield a plausible length.
TEST(TailElf, OverflowingSectionIsRefused) {
  const std::string file = BuildElf(true, 300, {{1, 0xFFFFFFFFFFFFFF00ull, 0x200}}, 0, {}, 600);
  EXPECT_FALSE(FindImageLength(ReaderOver(file)).has_value());
}

std::string ReadWholeFile(const char* path) {
  std::string bytes;
  std::FILE* f = std::fopen(path, "rb");
  // An unopened file gives an empty string, which the caller's size assertion turns into a
  // failure.
  if (f == nullptr) return bytes;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

TEST(TailElf, BytesAppendedToThisTestProgramAreTheTail) {
  std::string self = ReadWholeFile("/proc/self/exe");
  ASSERT_GT(self.size(), 64u);
  const auto before = FindImageLength(ReaderOver(self));
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->kind, ImageKind::Elf);
  // A freshly linked program has nothing behind its own content.
  EXPECT_EQ(before->imageLength, static_cast<int64_t>(self.size()));

  // The size is taken before the appends, since self grows in place. No ELF header refers to the
  // added bytes, so the image length must stay the same. The first block's length of 6 counts its
  // own four bytes and the two after it.
  const int64_t original = static_cast<int64_t>(self.size());
  AppendInt32LE(self, 6);
  self.append("\x00\x00", 2);
  AppendInt32LE(self, 14);
  self.append("document", 8);
  const auto after = FindImageLength(ReaderOver(self));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->imageLength, original);
  EXPECT_EQ(WalkToBlock(ReaderOver(self), after->imageLength, 2), original + 6);
}

// The chain walk over a made-up tail behind a 100-byte image.
std::string Tail(const std::vector<int32_t>& lengths) {
  // A length includes its own four bytes, so 62 is followed by 58 filler bytes. Lengths of 4 or
  // less get no filler, which also keeps a negative length from becoming a huge size.
  std::string s(100, 'i');
  for (int32_t length : lengths) {
    AppendInt32LE(s, length);
    if (length > 4) s.append(static_cast<size_t>(length) - 4, 'b');
  }
  return s;
}

// Blocks count from 1, and each start is the previous start plus its length: 100, 162, 328, 338.
// Position 338 is the end of the file and still a valid answer, but going on to a fifth block
// needs a length there that cannot be read.
TEST(TailChain, WalkReachesEachBlock) {
  const std::string file = Tail({62, 166, 10});
  const ByteReader read = ReaderOver(file);
  EXPECT_EQ(WalkToBlock(read, 100, 1), 100);
  EXPECT_EQ(WalkToBlock(read, 100, 2), 162);
  EXPECT_EQ(WalkToBlock(read, 100, 3), 328);
  EXPECT_EQ(WalkToBlock(read, 100, 4), 338);  // where a fourth block would start
  EXPECT_FALSE(WalkToBlock(read, 100, 5).has_value());
}

TEST(TailChain, ShortOrBadLengthsStopTheWalk) {
  // No tail at all.
  EXPECT_FALSE(WalkToBlock(ReaderOver(std::string(100, 'i')), 100, 2).has_value());
  // A length cut after two bytes.
  std::string cut = std::string(100, 'i') + "\x3e\x00";
  EXPECT_FALSE(WalkToBlock(ReaderOver(cut), 100, 2).has_value());
  // Lengths that cannot count their own four bytes.
  for (int32_t bad : {-8, 0, 3}) {
    // A length of 0 would keep the walk in place and -8 would move it backwards. The block of 10
    // behind it leaves readable bytes, so the refusal is due to the length itself.
    const std::string file = Tail({bad, 10});
    EXPECT_FALSE(WalkToBlock(ReaderOver(file), 100, 2).has_value()) << bad;
  }
  EXPECT_FALSE(WalkToBlock(ReaderOver(Tail({10})), 100, 0).has_value());
}

TEST(TailNumbers, LittleEndianRoundTrip) {
  for (int32_t v : {0, 1, -1, 82384, INT32_MIN, INT32_MAX, 0x12345678}) {
    std::string s;
    AppendInt32LE(s, v);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(ReadInt32LE(s.data()), v);
  }
  for (int16_t v : std::vector<int16_t>{0, 38, -1, INT16_MIN, INT16_MAX}) {
    std::string s;
    AppendInt16LE(s, v);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(ReadInt16LE(s.data()), v);
  }
  // A round trip would also pass if both directions shared a wrong byte order, so fixed bytes pin
  // it down.
  std::string s;
  AppendInt32LE(s, 0x01020304);
  EXPECT_EQ(s, std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(ReadInt32LE("\xff\xff\xff\xff"), -1);
  EXPECT_EQ(ReadInt16LE("\x26\x00"), 38);
}

}  // namespace
}  // namespace kivo
