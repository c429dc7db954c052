// Which viewer image configqz make attaches to (--image), and what configqz info says an
// executable needs to run, read from real executables and damaged copies of one.
#include <gtest/gtest.h>

#include <cstdio>

#include "configqz/executable.h"
#include "configqz/image_needs.h"
#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// Checks how an executable's needs are described and which viewer image make attaches to. Needs
// chains loading, reading and describing inside the test process, while the last test runs the
// built configqz through the shell. The tests rely on the images in KIVO_BINARY_DIR and on a
// /bin/true that is a shared x86-64 glibc program. Fake MZ and ELF files cover the kinds that need
// no library.
std::string Needs(const std::string& path) {
  return configqz::DescribeImageNeeds(configqz::ReadImageNeeds(configqz::LoadExecutable(path)));
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ImageNeeds, SaysWhatEachKindOfExecutableNeeds) {
  ScratchDir dir;
  struct Case {
    std::string path;
    std::vector<std::string> parts;  // each in the line
    // None of these may occur in the line; a DOS image, for one, must not be said to have "needs".
    std::vector<std::string> absent;
  };
  const Case kCases[] = {
      {KIVO_BINARY_DIR "/kivo-image-shared",
       {"shared: needs ", "libc.so.6 (glibc 2.", "on x86-64 with these installed"},
       {"libtinfo"}},
      {"/bin/true",
       {"shared: needs /lib64/ld-linux-x86-64.so.2", "libc.so.6 (glibc 2.", "Linux 3.2.0"},
       {}},
      {dir.Write("dos", MzViewer(SlotRecord())), {"DOS: a real-mode MZ program"}, {"needs"}},
      {dir.Write("elf", ElfViewer(SlotRecord())), {"portable: static, needs no shared library"}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const std::string line = Needs(c.path);
    for (const std::string& part : c.parts) EXPECT_TRUE(Contains(line, part)) << line;
    for (const std::string& part : c.absent) EXPECT_FALSE(Contains(line, part)) << line;
  }
  // With the C++ runtime linked in (all but the sanitizer build), nothing calls libm.
  const std::string shared = Needs(KIVO_BINARY_DIR "/kivo-image-shared");
  if (!Contains(shared, "libstdc++")) {
    EXPECT_FALSE(Contains(shared, "libm.so")) << shared;
  }
}

// Headers and dynamic entries that point anywhere are read no further than the file.
TEST(ImageNeeds, DamagedHeadersAreReadSafely) {
  const std::string bytes = ReadFile("/bin/true");
  // The loop writes at offsets 32, 37 and so on up to 4,092, and at the byte after each, so the
  // copy must reach past 4,093.
  ASSERT_GT(bytes.size(), 4096u);
  configqz::Executable exe = configqz::LoadExecutable("/bin/true");
  // Starting at 0x20 leaves the magic, class, byte order and machine intact, so the file still
  // passes for ELF64; the first field damaged is the offset of the program headers.
  for (size_t at = 0x20; at < 4096; at += 5) {
    for (char value : {'\xff', '\x7f', '\0'}) {
      // Each round starts from the undamaged bytes, so that one damage is tried at a time.
      exe.bytes = bytes;
      exe.bytes[at] = value;
      exe.bytes[at + 1] = value;
      // The description is not checked: the round passes when both calls return, and an exception
      // would fail the test.
      configqz::DescribeImageNeeds(configqz::ReadImageNeeds(exe));
    }
  }
  // 64 bytes are just the ELF64 header, which still announces program headers that the bytes no
  // longer hold; the answer must be an empty list.
  exe.bytes = bytes.substr(0, 0x40);  // program headers cut off
  EXPECT_TRUE(configqz::ReadImageNeeds(exe).libraries.empty());
}

TEST(ConfigqzMakeImage, RefusesWhatCannotBeMeant) {
  ScratchDir dir;
  const std::string text = dir.Write("doc.txt", "text\n");
  const std::string viewer = dir.Write("viewer", ElfViewer(SlotRecord()), 0755);
  struct Case {
    std::vector<std::string> options;
    const char* message;
  };
  const Case kCases[] = {
      {{"--image", "bogus"}, "configqz: make: --image must be portable or shared, not bogus\n"},
      {{"--image", "shared", "--viewer", viewer},
       "configqz: make: --image and --viewer both name the viewer; give one\n"},
      {{"--image", "portable", "--dos"},
       "configqz: make: --image and --dos both name the viewer; give one\n"},
  };
  for (const Case& c : kCases) {
    // Text and output are valid in every case, which leaves the added options as the reason to
    // refuse.
    std::vector<std::string> words = {"make", text, "-o", dir.Path("out")};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const Outcome run = RunTool(words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    // The refusal has to come before make creates its output.
    EXPECT_FALSE(Exists(dir.Path("out")));
  }
}

// The images beside the built configqz: portable unless --image shared.
TEST(ConfigqzMakeImage, FindsEachImageBesideConfigqz) {
  ScratchDir dir;
  const std::string text = dir.Write("doc.txt", "text\n");
  const std::string configqz = KIVO_BINARY_DIR "/configqz";
  // Makes a document with the given options and returns what info prints about it. The options go
  // to the shell unquoted so that one string can hold several words; the paths do too, and must
  // therefore contain no blanks.
  auto infoOf = [&](const std::string& options) {
    const std::string out = dir.Path("doc");
    const std::string make = configqz + " make " + text + " -o " + out + " " + options +
                             " --allow-stray-markers 2>&1";
    // This is EXPECT because a fatal assertion returns no value, which a lambda returning a string
    // does not allow.
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    std::string info;
    // If the pipe cannot be opened, info stays empty and the caller's search for the viewer line
    // fails.
    if (std::FILE* p = popen((configqz + " info " + out).c_str(), "r")) {
      char buffer[4096];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) info.append(buffer, n);
      pclose(p);
    }
    return info;
  };
  EXPECT_TRUE(Contains(infoOf("--image shared"), "viewer      shared: needs "));
  const std::string portable = infoOf("");
  // The skip ends the test here, after the shared image has been checked, so that check runs in
  // every build.
  if (!Contains(Needs(KIVO_BINARY_DIR "/kivo-image"), "portable:"))
    GTEST_SKIP() << "the sanitizer build's images are not static";
  EXPECT_TRUE(Contains(portable, "viewer      portable: static, needs no shared library"))
      << portable;
  // Both calls write to the same path, so the whole info text can be compared, not just the viewer
  // line.
  EXPECT_EQ(infoOf("--image portable"), portable);
}

}  // namespace
}  // namespace configqz_test
