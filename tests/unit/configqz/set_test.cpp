// configqz set: slots rewritten in place inside the load image only, lengths and mode kept,
// and nothing changed when a value is refused.
#include <gtest/gtest.h>

#include "configqz/document_block.h"
#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// A made executable whose document quotes every marker.
std::string MadeWithMarkersInText(ScratchDir& dir, bool elf) {
  const std::string viewer =
      dir.Write("viewer", elf ? ElfViewer(SlotRecord()) : MzViewer(SlotRecord()), 0755);
  // The document lies behind the load image, so a search through the whole file would meet each
  // marker twice. The name slot is 16 characters, 6 of marker, 8 of value and 2 of ending, and
  // substr cuts the record there.
  const std::string text = dir.Write(
      "doc.txt",
      SlotRecord("<0>=<<DOCNAME >>", kTitleSlot, kDateSlot, kDefaultsSlot).substr(0, 16) + "\n" +
          std::string(kTitleSlot) + "\n" + kDateSlot + "\n" + kDefaultsSlot + "\n");
  const std::string out = dir.Path("made");
  // The name differs from the document's DOCNAME, so a test can tell which of the two slots was
  // read or changed.
  const Outcome made = RunTool({"make", text, "-o", out, "--viewer", viewer, "--name", "ORIG"});
  // EXPECT because GoogleTest's ASSERT macros return without a value and cannot be used in a
  // function that returns a string.
  EXPECT_EQ(made.status, 0) << made.err;
  return out;
}

// True runs the test on an ELF viewer, false on an MZ one.
class ConfigqzSet : public ::testing::TestWithParam<bool> {};

TEST_P(ConfigqzSet, RewritesOnlyTheImageSlots) {
  ScratchDir dir;
  const std::string path = MadeWithMarkersInText(dir, GetParam());
  ::chmod(path.c_str(), 0750);
  const std::string before = ReadFile(path);
  const Outcome set = RunTool({"set", path, "--title", "Second edition", "--name", "NEW", "--date",
                               "01/01/00 00:00", "--defaults", "/MONO"});
  ASSERT_EQ(set.status, 0) << set.err;
  const std::string after = ReadFile(path);
  // The loop below indexes both strings by the length of the first, so a difference in size has to
  // end the test here.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(ModeOf(path), 0750u);

  size_t changed = 0;
  // Each comparison adds 0 or 1. The count only proves that something changed; that the document
  // did not is shown by the extract below.
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  EXPECT_GT(changed, 0u);
  const std::string extracted = RunTool({"extract", path}).out;
  EXPECT_EQ(extracted, std::string("<0>=<<DOCNAME >>\n") + kTitleSlot + "\n" + kDateSlot + "\n" +
                           kDefaultsSlot + "\n");
  // Values are padded to the full field: 14 characters and 16 blanks make 30 here, and "NEW" gets
  // 5 blanks to make 8. The date fills its 14 exactly.
  EXPECT_NE(after.find("<1>=<<Second edition                >>"), std::string::npos);
  EXPECT_NE(after.find("<0>=<<NEW     >>"), std::string::npos);
  EXPECT_NE(after.find("<2>=<<01/01/00 00:00>>"), std::string::npos);
  EXPECT_NE(after.find(">>>>/MONO               <<<<"), std::string::npos);

  const Outcome info = RunTool({"info", path});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("title       \"Second edition\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("defaults    \"/MONO               \""), std::string::npos);
}

TEST_P(ConfigqzSet, OnlyTheNamedSlotsChange) {
  ScratchDir dir;
  const std::string path = MadeWithMarkersInText(dir, GetParam());
  // A date shorter than its field is accepted, and info shows it without padding.
  ASSERT_EQ(RunTool({"set", path, "--date", "12/31/99"}).status, 0);
  const Outcome info = RunTool({"info", path});
  EXPECT_NE(info.out.find("name        \"ORIG\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("date        \"12/31/99\""), std::string::npos);
  EXPECT_NE(info.out.find("title       \"doc.txt\""), std::string::npos);
}

TEST_P(ConfigqzSet, RefusalsLeaveTheFileAlone) {
  ScratchDir dir;
  const std::string path = MadeWithMarkersInText(dir, GetParam());
  const std::string before = ReadFile(path);
  // The second case pairs a valid title with a date that is too long: the title must not be
  // written either, so values have to be checked before the first write. "<1>=<<" fits the name
  // field with 6 characters, yet would create a second title marker.
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"set", path, "--name", "TOOLONGNAME"}, "name is 11 characters long"},
      {{"set", path, "--title", "ok", "--date", "123456789012345"},
       "date is 15 characters long; the date field holds at most 14"},
      {{"set", path}, "nothing to set"},
      {{"set", path, "--name", "<1>=<<"}, "\"<1>=<<\" into the load image a second time"},
      {{"set", path, "--logo", "x"}, "unknown option --logo"},
      {{"set", path, "--title"}, "--title needs a value"},
  };
  for (const auto& c : cases) {
    const Outcome set = RunTool(c.words);
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find(c.message), std::string::npos) << set.err;
    // Compared with == inside EXPECT_TRUE, so a failure prints the case's message and not two
    // whole executables.
    EXPECT_TRUE(ReadFile(path) == before) << c.message;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "made", "viewer"}));
}

INSTANTIATE_TEST_SUITE_P(Configqz, ConfigqzSet, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Elf" : "Mz"; });

TEST(ConfigqzSetFile, FollowsASymbolicLink) {
  ScratchDir dir;
  const std::string path = MadeWithMarkersInText(dir, false);
  const std::string link = dir.Path("link");
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(RunTool({"set", link, "--name", "VIALINK"}).status, 0);
  // lstat looks at the link itself. Replacing the file under the link's own path would have left a
  // regular file here and the real target unchanged.
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(ReadFile(path).find("<0>=<<VIALINK >>"), std::string::npos);
}

TEST(ConfigqzSetFile, RefusesWhatIsNotAViewer) {
  ScratchDir dir;
  // The file is a well-formed ELF image, so it is the lack of slots that gets it refused and not
  // its header.
  const std::string plain = dir.Write("plain", ElfViewer("no slots here"));
  Outcome set = RunTool({"set", plain, "--name", "X"});
  EXPECT_EQ(set.status, 1);
  EXPECT_NE(set.err.find("not a KIVO viewer"), std::string::npos) << set.err;
  set = RunTool({"set", dir.Path("missing"), "--name", "X"});
  EXPECT_EQ(set.status, 1);
  EXPECT_NE(set.err.find("No such file or directory"), std::string::npos) << set.err;
}

}  // namespace
}  // namespace configqz_test
