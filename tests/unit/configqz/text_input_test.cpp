// What configqz make takes as a document's text and what it says about it: input that is not
// text refused with the reason and the byte offset, the encoding chosen and said, the limits
// refused with their numbers and a way forward, and the reading stopped at the first limit.
#include <gtest/gtest.h>

#include <random>

#include "configqz/document_text.h"
#include "configqz_test_support.h"
#include "platform/cp437.h"

namespace configqz_test {
namespace {

using configqz::ConvertedText;
using configqz::InputStream;
using configqz::TextOptions;

// Checks how a document's text is read, at two levels. The table cases run the whole make command
// on a file and look at its messages, the folder it leaves and the text extract gives back. The
// stream tests call ReadDocumentText directly on made-up sources, one that never ends and one that
// gives few bytes a read, to show where reading stops and that the size of the reads changes
// nothing. The last test compares the glyph lookup with the character set it must agree with.
struct InputCase {
  const char* name;
  std::string text;
  std::vector<std::string> options;
  int status;
  std::string err;     // part of standard error; "" when it must be empty
  std::string stored;  // the document's text as stored (cp437, LF line ends), when made
};

void PrintTo(const InputCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixed seed matters: mt19937 gives the same sequence on every platform, so the first NUL byte
// stays at the offset 25 that the "random bytes" case expects. Another seed would move it.
std::string RandomBytes(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "line\n";
  return text;
}

const InputCase kInputs[] = {
    {"gzip",
     "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03",
     {},
     1,
     "configqz: t.txt: not text: a gzip-compressed file (it starts with 1F 8B); decompress it "
     "first (zcat); give --binary to take it as it is\nconfigqz: make: ",
     ""},
    {"ELF file",
     ElfViewer("program"),
     {},
     1,
     "not text: an ELF executable (it starts with 7F 45 4C 46); a KIVO document gives its text "
     "to configqz extract",
     ""},
    {"DOS program", MzViewer("program"), {}, 1, "not text: a DOS or Windows executable", ""},
    {"text that starts like a DOS program",
     "MZ is my monogram\n",
     {},
     0,
     "",
     "MZ is my monogram\n"},
    {"random bytes",
     RandomBytes(4096),
     {},
     1,
     "not text: a NUL byte at byte offset 25 (line 1); give --binary to take it as it is",
     ""},
    {"control bytes in a row",
     "text\nab\x01\x02\x03\x04",
     {},
     1,
     "not text: 4 control bytes in a row at byte offset 7 (line 2)",
     ""},
    {"a stray control byte is text",
     "a\x02z\x1b[1m\x0c\n",
     {"--encoding", "cp437"},
     0,
     "",
     "a\x02z\x1b[1m\x0c\n"},
    {"UTF-16", "\xff\xfeh\0i\0", {}, 1, "not text: UTF-16 text (little-endian)", ""},
    {"--binary takes it",
     std::string("\x1f\x8b\0x", 4),
     {"--binary"},
     0,
     "",
     std::string("\x1f\x8b\0x\n", 5)},
    {"UTF-8 with one stray byte",
     "caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
     "e na\xefve\n",
     {},
     0,
     "configqz: make: t.txt: read as UTF-8, but 1 byte is not valid UTF-8 and was written as ? "
     "(--encoding cp437 reads the text as code page 437, --strict refuses it), first at:\n"
     "configqz:   t.txt:1:21: byte 0xEF\n",
     "caf\x82 cr\x8ame br\x96l\x82"
     "e na?ve\n"},
    {"stray byte refused by --strict",
     "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xff\n",
     {"--strict"},
     1,
     "configqz: t.txt:1:6: not valid UTF-8 (byte 0xFF)\n",
     ""},
    {"Latin-1",
     "caf\xe9 cr\xe8me br\xfbl\xe9"
     "e\n",
     {},
     0,
     "configqz: make: t.txt: read as code page 437, but it looks like Latin-1 or Windows-1252 "
     "(t.txt:1:4: byte 0xE9 is \xc3\xa9 in Latin-1, \xce\x98 here): convert it first with iconv -f "
     "WINDOWS-1252 -t UTF-8, or give --encoding cp437 to keep this reading\n",
     "caf\xe9 cr\xe8me br\xfbl\xe9"
     "e\n"},
    {"Latin-1 read as cp437 on request", "caf\xe9\n", {"--encoding", "cp437"}, 0, "", "caf\xe9\n"},
    {"Windows-1252 apostrophe",
     "it\x92s\n",
     {},
     0,
     "looks like Latin-1 or Windows-1252",
     "it\x92s\n"},
    {"cp437 text",
     "caf\x82 \xda\xc4\xbf\n\xb3 na\x8bve \xb3\n\xc0\xc4\xd9\n",
     {},
     0,
     "",
     "caf\x82 \xda\xc4\xbf\n\xb3 na\x8bve \xb3\n\xc0\xc4\xd9\n"},
    {"UTF-8 after a stray first byte",
     "\xe9t\xc3\xa9 " + Lines(15000) + " \xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9\n",
     {},
     0,
     "t.txt: read as code page 437, as the bytes from t.txt:1:1 on are not UTF-8, but the text "
     "holds 5 UTF-8 sequences and only 1 byte that is not; --encoding utf-8 reads it as "
     "UTF-8\n",
     ""},
    {"16,001 lines",
     Lines(16001),
     {},
     1,
     "configqz: t.txt: more than 16000 lines (line 16001 begins at byte offset 80000); a "
     "document may have at most 16000: head -n 16000 keeps the first 16000, split -l 16000 cuts "
     "the text into parts that fit\n",
     ""},
    {"a line with no end in sight",
     std::string(200000, 'x'),
     {},
     1,
     "configqz: t.txt:1: line is longer than 32767 characters (reading stopped after 65536 of "
     "them); a line may have at most 32767 (fold -w 32767 wraps longer lines)\n",
     ""},
};

class MakeInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(MakeInput, IsTakenOrRefusedSayingWhy) {
  const InputCase& c = GetParam();
  ScratchDir dir;
  const std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  dir.Write("t.txt", c.text);
  std::vector<std::string> words = {"make", "t.txt", "-o", dir.Path("out"), "--viewer", viewer};
  words.insert(words.end(), c.options.begin(), c.options.end());
  // Relative names, so that messages read as the user sees them.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const Outcome made = RunTool(words);
  // The current directory belongs to the whole process, so it is put back before any check on the
  // result; otherwise later tests would start inside this scratch folder.
  ASSERT_EQ(::chdir(cwd), 0);

  EXPECT_EQ(made.status, c.status) << made.err;
  if (c.err.empty()) {
    EXPECT_EQ(made.err, "");
  } else {
    EXPECT_NE(made.err.find(c.err), std::string::npos) << made.err;
  }
  if (c.status != 0) {
    // After a refusal the folder holds just the two inputs: no output and no partly written file
    // beside them.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"t.txt", "viewer"}));
  } else if (!c.stored.empty()) {
    // Extracting as cp437 gives the stored bytes without conversion, with LF line ends. A last
    // line without an end gains one, which is why the --binary case expects 5 bytes from 4.
    // Successful cases with an empty stored text, such as the 15000-line one, skip this
    // comparison.
    EXPECT_EQ(RunTool({"extract", dir.Path("out"), "--encoding", "cp437"}).out, c.stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Configqz, MakeInput, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return CaseName(info.param.name); });

// A source that never ends, repeating pattern, and counts what it gave.
InputStream Endless(std::string pattern, int64_t& given) {
  // The position lives in the closure, so a pattern goes on across reads even when count is no
  // multiple of its length. The source never returns 0, the sign of the end, so only the reader's
  // own limits can stop it. The pattern must not be empty, as the position is taken modulo its
  // size, and given must outlive the stream.
  return InputStream(
      [pattern, &given, at = size_t{0}](char* buffer, size_t count) mutable -> ssize_t {
        for (size_t i = 0; i < count; ++i, at = (at + 1) % pattern.size()) buffer[i] = pattern[at];
        given += static_cast<int64_t>(count);
        return static_cast<ssize_t>(count);
      },
      "endless");
}

TEST(ConfigqzTextStream, StopsAtTheFirstLimitWithoutReadingOn) {
  const struct {
    const char* name;
    std::string pattern;
    bool binary;
    const char* problem;
    int64_t limitAt;  // the byte offset where the limit is passed
  } cases[] = {
      {"one endless line", "x", false, "endless:1: line is longer than 32767 characters", 32767},
      {"endless lines", "l\n", false,
       "endless: more than 16000 lines (line 16001 begins at byte "
       "offset 32000)",
       32000},
      {"endless empty lines", "\r\n", false, "more than 16000 lines", 32000},
      {"endless NUL bytes", std::string(1, '\0'), false,
       "endless: not text: a NUL byte at byte offset 0", 0},
      {"endless NUL bytes taken", std::string(1, '\0'), true, "line is longer than 32767", 32767},
      {"endless control bytes", "\x01", false, "4 control bytes in a row at byte offset 0", 3},
      // Two bytes a character, and the encoding decided on the 64 KiB that follow the first.
      {"endless UTF-8 line", "\xc3\xa9", false, "line is longer than 32767 characters",
       2 * 32767 + InputStream::kPiece},
  };
  for (const auto& c : cases) {
    int64_t given = 0;
    InputStream in = Endless(c.pattern, given);
    TextOptions options;
    options.label = "endless";
    options.binary = c.binary;
    const ConvertedText text = configqz::ReadDocumentText(in, options);
    // Reading ends at the first problem, so exactly one is reported. The assertion also guards the
    // access to problems[0] below.
    ASSERT_EQ(text.problems.size(), 1u) << c.name;
    EXPECT_NE(text.problems[0].find(c.problem), std::string::npos)
        << c.name << ": " << text.problems[0];
    // The stream's own count must match what the source handed out, so the bound below holds for
    // bytes really taken from the input.
    EXPECT_EQ(in.BytesRead(), given);
    // At most one piece is read beyond the piece in which the limit lies.
    EXPECT_LE(given, c.limitAt + 2 * InputStream::kPiece) << c.name;
  }
}

// A source that gives at most step bytes a read.
InputStream InSteps(std::string_view bytes, size_t step) {
  return InputStream(
      [bytes, step](char* buffer, size_t count) mutable -> ssize_t {
        // With a step of 3, an input of 8 bytes arrives as 3, 3 and 2 bytes, then 0, which ends
        // it. The closure shortens its own view, so the bytes themselves must outlive the stream.
        const size_t n = std::min({count, step, bytes.size()});
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<ssize_t>(n);
      },
      "t");
}

TEST(ConfigqzTextStream, ReadsAlikeWhateverPiecesTheInputComesIn) {
  std::string long_mixed;
  // A group is 13 bytes, so a line is 10 * 13 + 2 = 132 bytes, and 2273 lines make 300036 bytes:
  // long enough to need several pieces, yet under the line limits.
  while (long_mixed.size() < 300000) {
    for (int i = 0; i < 10; ++i) long_mixed += "caf\xc3\xa9\t\xe2\x94\x80\xe2\x82\xac ";
    long_mixed += "\r\n";
  }
  const std::string texts[] = {
      "a\r\nb\rc\n\r\n",    "\xef\xbb\xbfhi\xe2\x80\x90\n",
      "caf\xe9 cr\xe8me\n", "x\xc3",
      "tab\tstop\x01\n",    long_mixed,
      long_mixed + "\xff",
  };
  for (const std::string& bytes : texts) {
    TextOptions options;
    options.label = "t";
    const ConvertedText whole = configqz::ConvertText(bytes, options);
    // Steps of 1 split every multi-byte character and every CR LF. A full read of 4093 bytes is 31
    // lines of long_mixed and one byte more, so successive full reads end one byte further along
    // the line and cut characters at different places.
    for (size_t step : {size_t{1}, size_t{3}, size_t{4093}}) {
      InputStream in = InSteps(bytes, step);
      const ConvertedText pieces = configqz::ReadDocumentText(in, options);
      EXPECT_EQ(pieces.lines, whole.lines) << "steps of " << step;
      EXPECT_EQ(pieces.problems, whole.problems);
      EXPECT_EQ(pieces.replaced.examples, whole.replaced.examples);
      EXPECT_EQ(pieces.replaced.count, whole.replaced.count);
      EXPECT_EQ(pieces.invalid.places, whole.invalid.places);
      EXPECT_EQ(pieces.notes, whole.notes);
      // None of these texts passes a limit, so the input must have been read to its end.
      EXPECT_EQ(in.BytesRead(), static_cast<int64_t>(bytes.size()));
    }
  }
}

TEST(ConfigqzTextStream, GlyphLookupAgreesWithTheCharacterSet) {
  for (char32_t ch = 0; ch < 0x10000; ++ch) {
    // The loop covers the whole Basic Multilingual Plane, surrogates included. ASSERT stops at the
    // first difference instead of printing up to 65536 failures.
    ASSERT_EQ(configqz::GlyphCode(ch), kivo::UnicodeToCp437(ch)) << configqz::CodePointName(ch);
  }
}

}  // namespace
}  // namespace configqz_test
