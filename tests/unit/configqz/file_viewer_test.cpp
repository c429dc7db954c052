// configqz make --file-viewer: a copy of the viewer that carries no document, its mark in the
// tail, what info and extract say of it, and documents made from it.
#include <gtest/gtest.h>

#include <string>

#include "configqz_test_support.h"

namespace configqz_test {
namespace {

TEST(ConfigqzFileViewer, IsTheImageTheLogoAndTheMarkOfNoDocument) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()) + "old tail", 0755);
  const Outcome made =
      RunTool({"make", "--file-viewer", "-o", dir.Path("kivo"), "--viewer", viewer});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string out = ReadFile(dir.Path("kivo"));
  ASSERT_EQ(out.size(), 4096u + 6 + 4);
  EXPECT_EQ(out.substr(4096 + 6), std::string("\x04\0\0\0", 4));
  EXPECT_EQ(ModeOf(dir.Path("kivo")), 0755u);

  const Outcome info = RunTool({"info", dir.Path("kivo")});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("name        \"KIVO\""), std::string::npos) << info.out;
  // Without "." in the defaults, /? shows the usage text of a viewer of files.
  EXPECT_NE(info.out.find("defaults    \"/-MONO /PLPT1: ***  \""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("block 2     no document (a file viewer), offset 4102, length 4\n"),
            std::string::npos)
      << info.out;

  const Outcome extracted = RunTool({"extract", dir.Path("kivo")});
  EXPECT_EQ(extracted.status, 1);
  EXPECT_NE(extracted.err.find("is a file viewer: it carries no document"), std::string::npos)
      << extracted.err;
}

// A document made from a file viewer is made from its image: the mark goes with the old tail.
TEST(ConfigqzFileViewer, DocumentsAreMadeFromItsImage) {
  ScratchDir dir;
  const std::string image = dir.Write("image", MzViewer(SlotRecord()), 0755);
  ASSERT_EQ(RunTool({"make", "--file-viewer", "-o", dir.Path("kivo"), "--viewer", image}).status,
            0);
  const std::string text = dir.Write("notes.txt", "one\ntwo\n");
  const Outcome made =
      RunTool({"make", text, "-o", dir.Path("notes"), "--viewer", dir.Path("kivo")});
  ASSERT_EQ(made.status, 0) << made.err;
  const Outcome back = RunTool({"extract", dir.Path("notes")});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "one\ntwo\n");
  EXPECT_EQ(ReadFile(dir.Path("notes")).size(), 4096u + 6 + 10 + 4 * 3 + 10);
}

TEST(ConfigqzFileViewer, TakesNoText) {
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("notes.txt", "one\n");
  const Outcome withText =
      RunTool({"make", text, "--file-viewer", "-o", dir.Path("kivo"), "--viewer", viewer});
  EXPECT_EQ(withText.status, 1);
  EXPECT_NE(withText.err.find("a file viewer carries no TEXT"), std::string::npos) << withText.err;
  EXPECT_FALSE(Exists(dir.Path("kivo")));
}

}  // namespace
}  // namespace configqz_test
