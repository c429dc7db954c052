// Where make finds the viewer it copies when none is named: beside configqz, then in the
// installed lib/kivo folder; a missing one is named with the places looked in and the way
// to get it.
#include "configqz/viewer_images.h"

#include <gtest/gtest.h>

#include "configqz/file_io.h"
#include "configqz_test_support.h"

namespace configqz_test {
namespace {

TEST(ConfigqzViewerImages, AreLookedForBesideConfigqzThenInItsInstalledFolder) {
  const struct {
    const char* programDirectory;
    std::vector<std::string> folders;
  } cases[] = {
      {"/usr/bin", {"/usr/bin", "/usr/lib/kivo"}},
      {"/tmp/root/usr/local/bin", {"/tmp/root/usr/local/bin", "/tmp/root/usr/local/lib/kivo"}},
      {"/work/build", {"/work/build", "/work/lib/kivo"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(configqz::ViewerImageFolders(c.programDirectory), c.folders) << c.programDirectory;
  }
}

// The test program is no installed configqz: neither viewer is beside it or in ../lib/kivo.
TEST(ConfigqzViewerImages, AMissingOneIsNamedWithTheWayToGetIt) {
  const auto folders = configqz::ViewerImageFolders(configqz::ProgramDirectory());
  ScratchDir dir;
  const std::string text = dir.Write("doc.txt", "x\n");
  const struct {
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {{"--dos"},
       "configqz: make: the DOS viewer is not installed: no " + folders[0] + "/KIVO.EXE or " +
           folders[1] + "/KIVO.EXE; make dos builds it, or name one with --viewer FILE\n"},
      {{},
       "configqz: make: the portable viewer image is not installed: no " + folders[0] +
           "/kivo-image or " + folders[1] +
           "/kivo-image; make builds it, or name one with --viewer FILE\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"make", text, "-o", dir.Path("out")};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const Outcome run = RunTool(words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.txt"});
  }
}

}  // namespace
}  // namespace configqz_test
