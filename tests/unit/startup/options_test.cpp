// The option reader: SplitTokens, the token rules over the defaults slot and the command
// tail, the usage text in both variants, and the exit codes.
#include "startup/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/scripted/scripted_machine.h"
#include "program/program.h"
#include "text/number.h"

namespace kivo {
namespace {

// The lone "." token matters to the expectations below: cases that use this field expect a
// documentBase of -1 and the short usage text, while fields without the dot give 0 and the long
// one.
constexpr char kDelivered[] = "/-MONO /PLPT1: . ***";  // the delivered defaults field

// The program's slot holds the field between two four-character markers, so a test has to supply
// them too. The expected file specs contain no marker characters, which shows that the reader
// strips them before it splits the field.
std::string Slot(const std::string& field) {
  return ">>>>" + field + "<<<<";
}

// Splits at line feeds and keeps empty lines in between, so "a\n\nb\n" gives "a", "" and "b". The
// blank line inside the usage text depends on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  // Keeps a last line that has no line feed. Text that ends with a line feed leaves start at the
  // end, so no extra empty line appears.
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// ---- SplitTokens ----

struct SplitCase {
  const char* name;
  std::string text;
  // Slot 0 takes what is left after the other seven are filled, and is empty when nothing is left
  // over.
  std::vector<std::string> slots;  // slot 0 first, all 8
};

class SplitTokensTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTokensTest, FillsSlotsInOrder) {
  const SplitCase& c = GetParam();
  // The old contents prove that SplitTokens clears the slots it has no token for; a slot it merely
  // skipped would still read "stale".
  std::string slots[8] = {"stale", "stale", "stale", "stale", "stale", "stale", "stale", "stale"};
  SplitTokens(c.text, " ", slots, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slots[i], c.slots[static_cast<size_t>(i)]) << "slot " << i;
}

// With a blank as delimiter, a run of blanks separates once and blanks at either end produce no
// token. A tab is an ordinary character. In RemainderInSlotZero the tokens 1 to 7 fill slots 1 to
// 7, and the rest goes to slot 0 unsplit, with its inner runs of blanks intact: "8   9  10".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTokensTest,
    ::testing::Values(
        SplitCase{"Empty", "", {"", "", "", "", "", "", "", ""}},
        SplitCase{"OnlyBlanks", "     ", {"", "", "", "", "", "", "", ""}},
        SplitCase{
            "RunsOfBlanksAreOneSeparator", "  A    B  C   ", {"", "A", "B", "C", "", "", "", ""}},
        SplitCase{"TabIsPartOfAToken", "A\tB C", {"", "A\tB", "C", "", "", "", "", ""}},
        SplitCase{"LeadingTabIsKept", "\tA", {"", "\tA", "", "", "", "", "", ""}},
        SplitCase{"RemainderInSlotZero",
                  "1 2 3 4 5 6 7 8   9  10",
                  {"8   9  10", "1", "2", "3", "4", "5", "6", "7"}},
        SplitCase{"ExactlySeven", "1 2 3 4 5 6 7", {"", "1", "2", "3", "4", "5", "6", "7"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three slots leave room for two tokens, in slots 1 and 2, and the rest goes to slot 0. Unlike a
// run of blanks, two commas in a row do enclose an empty token. Blanks around the pieces are still
// trimmed, which is why "a" has no leading blank and the remainder ends in "d".
TEST(SplitTokens, OtherDelimiterAndFewerSlots) {
  std::string slots[3];
  SplitTokens(" a,, b ,c,d ", ",", slots, 3);
  EXPECT_EQ(slots[1], "a");
  EXPECT_EQ(slots[2], "");  // the empty token between two commas
  EXPECT_EQ(slots[0], "b ,c,d");
}

// ---- Numbers of the /line rule ----

struct NumberCase {
  const char* text;
  // Only the sign of this value is compared; the magnitude is checked through the rounded field.
  double value;
  // Halves go to the even neighbour, and results outside the 16-bit range stop at its ends instead
  // of wrapping.
  int16_t rounded;
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ValueAndRounding) {
  const NumberCase& c = GetParam();
  const Number n = ReadNumber(c.text);
  // The sign belongs to the unrounded number. ".4" has sign 1 although it rounds to 0, and the
  // /line rule relies on that difference: "/0.4" is a start line, "/0" is not.
  EXPECT_EQ(n.sign, c.value > 0 ? 1 : c.value < 0 ? -1 : 0) << c.text;
  EXPECT_EQ(n.rounded, c.rounded) << c.text;
}

// Reading stops at the first character that cannot continue the number, so "12AB" is 12 and "ABC"
// is 0. E and D both introduce an exponent, making "2D1" 20, but an exponent without digits is
// dropped: "7E+" is 7. The pair 2.5 to 2 and 3.5 to 4 shows half-to-even rounding, and "25E-1"
// shows that it applies after the exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTest,
    ::testing::Values(NumberCase{"25", 25, 25}, NumberCase{"12AB", 12, 12}, NumberCase{"ABC", 0, 0},
                      NumberCase{"", 0, 0}, NumberCase{"-3", -3, -3}, NumberCase{"+7", 7, 7},
                      NumberCase{"2.5", 2.5, 2}, NumberCase{"3.5", 3.5, 4},
                      NumberCase{"-2.5", -2.5, -2}, NumberCase{".4", 0.4, 0},
                      NumberCase{"1E2", 100, 100}, NumberCase{"1.5E+1", 15, 15},
                      NumberCase{"25E-1", 2.5, 2}, NumberCase{"2D1", 20, 20},
                      NumberCase{"7E", 7, 7}, NumberCase{"7E+", 7, 7}, NumberCase{" 9", 9, 9},
                      NumberCase{"-", 0, 0}, NumberCase{".", 0, 0},
                      NumberCase{"40000", 40000, 32767}, NumberCase{"-40000", -40000, -32768}));

// Both large inputs lie beyond the range of a double, so they check that the reader neither fails
// nor wraps but ends at the top of the 16-bit range.
TEST(ReadNumber, HugeExponentRoundsToTheTop) {
  EXPECT_EQ(ReadNumber("1E400").rounded, 32767);
  EXPECT_EQ(ReadNumber(std::string(400, '9')).rounded, 32767);
  // Exact, so a tiny value is still above zero; it rounds to 0.
  EXPECT_EQ(ReadNumber("1E-400").sign, 1);
  EXPECT_EQ(ReadNumber("1E-400").rounded, 0);
}

// ---- The token rules ----

class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() { p.programName = "RIZUV"; }

  // Runs the configuration step; true when it ended the program.
  bool Run(const std::string& defaults, const std::string& tail) {
    // The slot and the tail have to be in place before LoadConfiguration, which reads both in this
    // one call.
    p.slots.defaults = Slot(defaults);
    sm.dos.SetCommandTail(tail);
    // The scripted machine reports the end of the program by throwing ScriptedEnd, so control
    // comes back to the test instead of leaving the process. Whatever was printed or set up to
    // that point can still be examined.
    try {
      LoadConfiguration(p);
    } catch (const ScriptedEnd& e) {
      exitCode = e.exitCode;
      return true;
    }
    return false;
  }

  // Must stay declared before p, because members are constructed in declaration order and p takes
  // a reference into this machine.
  ScriptedMachine sm;
  Program p{sm.machine};
  // Stays -1 when the run did not end the program, so it cannot be mistaken for exit code 0.
  int exitCode = -1;
};

struct OptionCase {
  const char* name;
  std::string defaults;
  std::string tail;
  bool mono;
  // A port from the command line arrives in capitals, like the rest of the tail: "/plpt2:" gives
  // "LPT2:". A bare "/P" gives an empty port and does not fall back to the default.
  std::string port;
  int16_t startLine;
  // These cases expect -1 when a "." token was read and 0 otherwise.
  int32_t documentBase;
  bool skip;
  std::string listFile;
  // Receives a token that no other rule claims, in the form it has after capitalising and after a
  // leading dash became a slash. A lone "-" therefore ends up as "/".
  std::string fileSpec;
};

// Uses WithParamInterface because OptionsTest already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class OptionRulesTest : public OptionsTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionRulesTest, SetsTheSettings) {
  const OptionCase& c = GetParam();
  // Stops here if the program ended, since the settings would then be half processed. The console
  // text in the failure message tells which usage or error line caused it.
  ASSERT_FALSE(Run(c.defaults, c.tail)) << sm.display.consoleOutput;
  EXPECT_EQ(p.monoRequested, c.mono);
  EXPECT_EQ(p.printer.port, c.port);
  EXPECT_EQ(p.view.startLine, c.startLine);
  EXPECT_EQ(p.view.documentBase, c.documentBase);
  EXPECT_EQ(p.skipSettingsFile, c.skip);
  EXPECT_EQ(p.listFileName, c.listFile);
  EXPECT_EQ(p.fileSpec, c.fileSpec);
  // No settings file exists in these cases, so a run that goes on prints nothing, not even the
  // line naming the file in use.
  EXPECT_EQ(sm.display.consoleOutput, "");
  // Options do not touch the printer control strings, so they hold their defaults here: a form
  // feed in the two AFTER strings, nothing in the two INIT strings.
  EXPECT_EQ(p.printer.AFTERF, "\x0c");
  EXPECT_EQ(p.printer.AFTERP, "\x0c");
  EXPECT_EQ(p.printer.INITT, "");
  EXPECT_EQ(p.printer.INITW, "");
}

// Needs parentheses: with braces, std::string would take 20 and the blank as two characters.
const std::string kBlank20(20, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionRulesTest,
    ::testing::Values(
        OptionCase{"NoTail", kDelivered, "", false, "LPT1:", 1, -1, false, "", ""},
        OptionCase{"EmptySlotNoTail", kBlank20, "", false, "LPT1:", 1, 0, false, "", ""},
        OptionCase{"DashMonoOnTheCommandLine", kDelivered, "-mono", true, "LPT1:", 1, -1, false, "",
                   ""},
        OptionCase{"LowerCaseMonoInTheSlotIsAFileSpec", "/mono", "", false, "LPT1:", 1, 0, false,
                   "", "/mono"},
        OptionCase{"DashColorForcesMono", kDelivered, "/-COLOR", true, "LPT1:", 1, -1, false, "",
                   ""},
        OptionCase{"LastColourTokenWins", "/MONO /COLOR", "/-COLOR /-MONO", false, "LPT1:", 1, 0,
                   false, "", ""},
        OptionCase{"PortAloneIsEmpty", kDelivered, "/P", false, "", 1, -1, false, "", ""},
        OptionCase{"PortInCapitals", kDelivered, "/plpt2:", false, "LPT2:", 1, -1, false, "", ""},
        OptionCase{"PortWithDash", kDelivered, "-PCOM1:", false, "COM1:", 1, -1, false, "", ""},
        OptionCase{"StartLine", kDelivered, "/25", false, "LPT1:", 25, -1, false, "", ""},
        OptionCase{"StartLineWithText", kDelivered, "/12AB", false, "LPT1:", 12, -1, false, "", ""},
        OptionCase{"StartLineHalfToEven", kDelivered, "/2.5", false, "LPT1:", 2, -1, false, "", ""},
        OptionCase{"StartLineRoundsUp", kDelivered, "/3.5", false, "LPT1:", 4, -1, false, "", ""},
        OptionCase{"StartLineExponent", kDelivered, "/1E2", false, "LPT1:", 100, -1, false, "", ""},
        OptionCase{"StartLineBelowOneHalf", kDelivered, "/0.4", false, "LPT1:", 0, -1, false, "",
                   ""},
        OptionCase{"StartLineAboveRange", kDelivered, "/40000", false, "LPT1:", 32767, -1, false,
                   "", ""},
        OptionCase{"DashNumberIsAStartLine", kDelivered, "-3", false, "LPT1:", 3, -1, false, "",
                   ""},
        OptionCase{"ZeroIsAFileSpec", kDelivered, "/0", false, "LPT1:", 1, -1, false, "", "/0"},
        OptionCase{"NegativeIsAFileSpec", kDelivered, "/-3", false, "LPT1:", 1, -1, false, "",
                   "/-3"},
        OptionCase{"WordIsAFileSpec", kDelivered, "/ABC", false, "LPT1:", 1, -1, false, "", "/ABC"},
        OptionCase{"LoneDashIsAFileSpec", kDelivered, "-", false, "LPT1:", 1, -1, false, "", "/"},
        OptionCase{"SkipSettingsFile", kDelivered, "/-i", false, "LPT1:", 1, -1, true, "", ""},
        OptionCase{"ListFileLastWins", kDelivered, "@A.LST @b.lst", false, "LPT1:", 1, -1, false,
                   "B.LST", ""},
        OptionCase{"AsterisksSkipped", kBlank20, "* ***** X", false, "LPT1:", 1, 0, false, "", "X"},
        OptionCase{"FourthTokenIgnored", kDelivered, "/5 /MONO /-I /?", true, "LPT1:", 5, -1, true,
                   "", ""},
        OptionCase{"RunsOfBlanksAndLeadingBlanks", kDelivered, "    /7      /MONO", true,
                   "LPT1:", 7, -1, false, "", ""},
        OptionCase{"TabInsideAToken", kDelivered, "A\tb", false, "LPT1:", 1, -1, false, "", "A\tB"},
        OptionCase{"TailEndsAtCarriageReturn", kDelivered, "/5\r/MONO", false, "LPT1:", 5, -1,
                   false, "", ""},
        OptionCase{"TailEndsAtNul", kDelivered, std::string("/6\0/MONO", 8), false, "LPT1:", 6, -1,
                   false, "", ""},
        OptionCase{"OnlyAToZAreCapitalised", kDelivered, "\x84x", false, "LPT1:", 1, -1, false, "",
                   "\x84X"},
        OptionCase{"CommandLineWinsOverSlot", "/MONO /PLPT3: /9", "/-MONO /PLPT4: /8", false,
                   "LPT4:", 8, 0, false, "", ""},
        // The slot may name a printer device only; a file there leaves the port as it was.
        OptionCase{"SlotPortDevice", "/PNUL", "", false, "NUL", 1, 0, false, "", ""},
        OptionCase{"SlotPortFileIsIgnored", "/P..\\VICTIM.TXT", "", false, "LPT1:", 1, 0, false, "",
                   ""},
        OptionCase{"SlotPortFolderIsIgnored", "/PC:\\DOCS\\LPT2", "", false, "LPT1:", 1, 0, false,
                   "", ""},
        OptionCase{"SlotPortFileKeepsTheSlotsDevice", "/PLPT3: -PX.TXT", "", false, "LPT3:", 1, 0,
                   false, "", ""},
        OptionCase{"CommandLinePortFile", "/PLPT3:", "/p..\\out.txt", false, "..\\OUT.TXT", 1, 0,
                   false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsTest, ResetsPrinterDefaultsAndKeepsAnEarlierFileSpec) {
  p.printer.INITT = "x";
  p.printer.AFTERF = "y";
  p.view.startLine = 9;
  p.fileSpec = "EARLIER";
  // The tail holds a single word, yet it counts as a second file spec because fileSpec was filled
  // beforehand. That ends the run with code 1.
  ASSERT_TRUE(Run(kDelivered, "LATER"));
  EXPECT_EQ(exitCode, 1);
  // The run ended on a token of the tail and the defaults are back nevertheless, so the reset has
  // to come before that token is handled.
  EXPECT_EQ(p.printer.INITT, "");
  EXPECT_EQ(p.printer.AFTERF, "\x0c");
  EXPECT_EQ(p.view.startLine, 1);
}

// ---- Usage text ----

std::vector<std::string> UsageHead(bool attached) {
  std::vector<std::string> lines = {
      "RIZUV file viewer, made by the KIVO project.  Command syntax:"};
  // The long variant describes the file spec and adds six lines here; the short one adds three and
  // omits it. With the first line and the eleven shared ones below, that makes 18 lines against
  // 15.
  if (!attached) {
    lines.insert(lines.end(),
                 {"  KIVO [ filespec | @filename ] [ /line ] [ /Pport ] [ /-I ] ",
                  "    [ /MONO | /-MONO | /COLOR | /-COLOR ][ /? ]", "where:",
                  "  filespec is the name of the file you want to view.  Can include drive",
                  "         and path information if desired.  Defaults to every *.DOC, *.TXT,",
                  "         and *.BAT file in the default subdirectory"});
  } else {
    lines.insert(lines.end(), {"  RIZUV [ /line ] [ /MONO | /-MONO | /COLOR | /-COLOR ] ",
                               "    [ /Pport ] [ /-I ] [ /? ]", "where:"});
  }
  lines.insert(lines.end(),
               {"  /line  says to put the given line number at the top of the screen.",
                "         Defaults to /1",
                "  /Pport is the printer location.  Normally Defaults to /PLPT1: ",
                "         Default can be overwritten by CONFIGQZ.EXE or KIVO.INI file",
                "  /-I    skip reading KIVO.INI file if one found (see KIVOINIT.DOC)",
                "  /MONO or /-COLOR  forces monochrome mode",
                "  /-MONO or /COLOR  switches to color mode and is typically the default,",
                "         CONFIGQZ-able", "  /? or /HELP or HELP gives you this syntactical help",
                "", "Once you're in the program, press F1 to see a list of key options."});
  return lines;
}

struct UsageCase {
  const char* name;
  std::string defaults;
  std::string tail;
  std::string firstLine;  // a line before the usage text, or ""
  bool attached;          // the short variant
  // 0 when help was asked for, 1 when the text follows an unexpected parameter.
  int exitCode;
};

class UsageTest : public OptionsTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, PrintsTheVariantAndEnds) {
  const UsageCase& c = GetParam();
  // The file is there to be found, so an empty list of opened files proves that the usage text
  // ended the run before the search, and not that there was nothing to open.
  sm.dos.AddFile("C:\\KIVO.INI", "PORT=LPT2:\r\n");
  ASSERT_TRUE(Run(c.defaults, c.tail));
  EXPECT_EQ(exitCode, c.exitCode);
  std::vector<std::string> expected = UsageHead(c.attached);
  if (!c.firstLine.empty()) expected.insert(expected.begin(), c.firstLine);
  std::vector<std::string> got = Lines(sm.display.consoleOutput);
  // Has to be an ASSERT, because the loop below indexes both vectors by the size of one.
  ASSERT_EQ(got.size(), expected.size()) << sm.display.consoleOutput;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
  // The settings file is never looked at once the usage text is shown.
  EXPECT_TRUE(sm.dos.opened.empty());
}

// The variant depends on whether a "." was read before the help token: ". /?" is short, "/? ." is
// long. "--help" keeps to the same order but is noticed ahead of the other rules, so in "/5 A B
// --help" it is found as the fourth token and the second word B raises no error. The error line
// quotes the token as rewritten, so "-x" appears as "/X".
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTest,
    ::testing::Values(
        UsageCase{"QuestionAfterDotIsShort", kDelivered, "/?", "", true, 0},
        UsageCase{"QuestionWithoutDotIsLong", "/-MONO /PLPT1: ***", "/?", "", false, 0},
        UsageCase{"DotOnTheCommandLineFirst", kBlank20, ". /?", "", true, 0},
        UsageCase{"DotAfterTheQuestion", kBlank20, "/? .", "", false, 0},
        UsageCase{"HelpWord", kDelivered, "help", "", true, 0},
        UsageCase{"SlashHelpAfterOtherTokens", kDelivered, "/MONO /-I /HELP", "", true, 0},
        UsageCase{"DashQuestion", kDelivered, "-?", "", true, 0},
        UsageCase{"HelpInTheSlot", "/HELP", "/?", "", false, 0},
        UsageCase{"SecondPlainWord", kDelivered, "A B", "Unexpected parameter \"B\"", true, 1},
        UsageCase{"SecondSpecAsDashX", kDelivered, "A -x", "Unexpected parameter \"/X\"", true, 1},
        UsageCase{"SecondSpecLongVariant", "FIRST", "SECOND", "Unexpected parameter \"SECOND\"",
                  false, 1},
        UsageCase{"UnixHelp", kDelivered, "--help", "", true, 0},
        UsageCase{"UnixHelpAfterTokens", kDelivered, "/5 A B --help", "", true, 0},
        UsageCase{"UnixHelpLong", "/-MONO", "--HELP", "", false, 0},
        // --help prints what /? would print in its place.
        UsageCase{"UnixHelpAfterDotOnTheCommandLine", kBlank20, ". --help", "", true, 0},
        UsageCase{"UnixHelpBeforeDot", kBlank20, "--help .", "", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// "--version" wins over the "/?" behind it: one line is printed, no usage text follows, and the
// settings file stays unopened.
TEST_F(OptionsTest, UnixVersion) {
  sm.dos.AddFile("C:\\KIVO.INI", "PORT=LPT2:\r\n");
  ASSERT_TRUE(Run(kDelivered, "--version /?"));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(sm.display.consoleOutput, "RIZUV 1.0.0\n");
  EXPECT_TRUE(sm.dos.opened.empty());
}

TEST_F(OptionsTest, DoubleDashWordsInTheSlotAreOrdinaryTokens) {
  // The double-dash words are special in the tail only. In the slot the first dash turns into a
  // slash as usual and the letters keep their case, which leaves "/-help" as a file spec.
  ASSERT_FALSE(Run("--help", ""));
  EXPECT_EQ(p.fileSpec, "/-help");
}

TEST_F(OptionsTest, UsageTextGoesToTheScreenFromTheCursor) {
  // Puts the cursor on row 3, so the first usage line must land there and the second on row 4. The
  // text starts at the cursor and the screen is not cleared to the top first.
  MoveCursor(sm.machine, 3, 1);
  ASSERT_TRUE(Run(kDelivered, "/?"));
  EXPECT_EQ(RowText(sm.machine.video, 3).substr(0, 10), "RIZUV file");
  EXPECT_EQ(RowText(sm.machine.video, 4).substr(0, 8), "  RIZUV ");
}

}  // namespace
}  // namespace kivo
