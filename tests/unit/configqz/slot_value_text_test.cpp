// Slot values take text as the document does: set and make write a character without a PC
// glyph as its nearest text and report it, --strict refuses it, and a value that nothing can
// stand for, or that grows past its field, is refused with the file left alone.
#include <gtest/gtest.h>

#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// Runs one table of slot values through both set and make, so the two commands are held to the
// same replacements, reports and refusals. Each test builds a document or the parts for one,
// appends a case's options to the command line, and checks status, standard error and then either
// the title info shows or the unchanged file. The expected error text holds the word COMMAND
// wherever a later report line names the command, and the test puts the real name in before
// comparing.
struct ValueCase {
  const char* name;
  std::vector<std::string> options;
  int status;
  std::string err;    // all of standard error after "configqz: COMMAND: "
  std::string title;  // as info shows it, when written
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

// Places count characters, not bytes: the dash in "Notes – 2026" is the 7th. With two slots the
// name is reported before the title, though the options give the title first. The field limit
// applies after replacement: 29 x and an em dash are 30 characters, but the dash becomes "--",
// which makes 31.
const ValueCase kValues[] = {
    {"en dash",
     {"--title", "Notes \xe2\x80\x93 2026"},
     0,
     "title: replaced 1 character that has no glyph in code page 437 (--strict refuses them), "
     "for example:\nconfigqz:   title:7: U+2013 \xe2\x80\x93 written as -\n",
     "Notes - 2026"},
    {"quotes in two slots",
     {"--title", "\xe2\x80\x9cQ\xe2\x80\x9d", "--name", "\xc4\x8d"},
     0,
     "name: replaced 1 character that has no glyph in code page 437 (--strict refuses them), "
     "for example:\nconfigqz:   name:1: U+010D \xc4\x8d written as c\nconfigqz: COMMAND: title: "
     "replaced 2 characters that have no glyph in code page 437 (--strict refuses them), for "
     "example:\nconfigqz:   title:1: U+201C \xe2\x80\x9c written as \"\nconfigqz:   title:3: "
     "U+201D \xe2\x80\x9d written as \"\n",
     "\"Q\""},
    {"characters with glyphs",
     {"--title", "R\xc3\xa9sum\xc3\xa9 \xe2\x94\x80"},
     0,
     "",
     "R\xc3\xa9sum\xc3\xa9 \xe2\x94\x80"},
    {"strict",
     {"--title", "Notes \xe2\x80\x93 2026", "--strict"},
     1,
     "title: U+2013 has no glyph in code page 437\n",
     ""},
    {"nothing stands for it",
     {"--title", "\xe2\x98\x83"},
     1,
     "title: U+2603 has no glyph in code page 437 and nothing stands for it\n",
     ""},
    {"longer than its field once replaced",
     {"--title", std::string(29, 'x') + "\xe2\x80\x94"},
     1,
     "title is 31 characters long; the title field holds at most 30\n",
     ""},
};

class SlotValueText : public ::testing::TestWithParam<std::tuple<const char*, ValueCase>> {};

TEST_P(SlotValueText, IsWrittenAsMakeWritesText) {
  const std::string command = std::get<0>(GetParam());
  const ValueCase& c = std::get<1>(GetParam());
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  const std::string text = dir.Write("doc.txt", "x\n");
  const std::string doc = dir.Path("doc");
  std::vector<std::string> words = {"make", text, "-o", doc, "--viewer", viewer};
  // set needs a finished document to change, so one is made first without the case's options. For
  // make the same words are kept and run once, with the options added.
  if (command == "set") {
    ASSERT_EQ(RunTool(words).status, 0);
    words = {"set", doc};
  }
  const std::string before = ReadFile(doc);
  words.insert(words.end(), c.options.begin(), c.options.end());
  const Outcome run = RunTool(words);

  EXPECT_EQ(run.status, c.status) << run.err;
  std::string err = c.err;
  // Searching from the start each time ends because neither "set" nor "make" contains COMMAND; 7
  // is the length of that word.
  for (size_t at = err.find("COMMAND"); at != std::string::npos; at = err.find("COMMAND"))
    err.replace(at, 7, command);
  if (c.status == 0 && err.empty()) {
    EXPECT_EQ(run.err, "");
  } else if (c.status == 0) {
    EXPECT_EQ(run.err, "configqz: " + command + ": " + err);
  } else {
    // A refusal names no command after "configqz: ", unlike a report, and only its beginning is
    // compared.
    EXPECT_EQ(run.err.rfind("configqz: " + err, 0), 0u) << run.err;
    EXPECT_EQ(ReadFile(doc), before);
  }
  if (c.status == 0) {
    const std::string title = "title       \"" + c.title + "\"";
    EXPECT_NE(RunTool({"info", doc}).out.find(title), std::string::npos) << title;
  }
}

INSTANTIATE_TEST_SUITE_P(Configqz, SlotValueText,
                         ::testing::Combine(::testing::Values("set", "make"),
                                            ::testing::ValuesIn(kValues)),
                         [](const auto& info) {
                           // Each case runs once per command, so the command goes into the name to
                           // keep test names unique.
                           return CaseName(std::string(std::get<0>(info.param)) + "_" +
                                           std::get<1>(info.param).name);
                         });

}  // namespace
}  // namespace configqz_test
