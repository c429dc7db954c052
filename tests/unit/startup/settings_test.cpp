// The settings reader: the three places KIVO.INI is looked for, its line grammar, the
// printer control escapes, the COLOR record and the attribute bytes.
#include "startup/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/scripted/scripted_machine.h"
#include "program/program.h"
#include "startup/options.h"

namespace kivo {
namespace {

// Written with its markers, as the program's slot stores it. Its /PLPT1: is the reason why cases
// without a port of their own expect "LPT1:".
constexpr char kDelivered[] = ">>>>/-MONO /PLPT1: . ***<<<<";

// Run does not catch ScriptedEnd here, so a configuration step that ends the program makes the
// test fail. The settings file is read in the same LoadConfiguration call as the options, after
// them.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    p.programName = "RIZUV";
    p.slots.defaults = kDelivered;
  }

  // The configuration step with this command tail; the settings file as C:\KIVO.INI.
  void Run(const std::string& tail, const std::string& iniText) {
    sm.dos.AddFile("C:\\KIVO.INI", iniText);
    Run(tail);
  }
  // Adds no file, for tests that place their own or want none at all.
  void Run(const std::string& tail) {
    sm.dos.SetCommandTail(tail);
    LoadConfiguration(p);
  }

  std::string Output() const { return sm.display.consoleOutput; }

  // Comes before p because p is constructed from its machine.
  ScriptedMachine sm;
  Program p{sm.machine};
};

// ---- Printer settings and comments ----

struct PrinterCase {
  const char* name;
  std::string tail;
  std::string ini;
  std::string port;
  // A slash and three digits stand for one character code: "/027E" is code 27 followed by "E". The
  // expected literal is split there because E is a hexadecimal digit and would otherwise be taken
  // into the escape.
  std::string initt;
  // A slash not followed by digits stays as it is, and the next one is looked at afresh: in
  // "//065" the first slash is kept and "/065" becomes "A".
  std::string initw;
  // "(none)" in any case empties a control string, which is how a user gets rid of the default
  // form feed. PORT does not have this rule and takes "(NONE)" literally.
  std::string afterf;
  // Only three digits belong to an escape, so "/0271" is code 27 followed by the character "1".
  std::string afterp;
  std::string message;  // the invalid-record line, or ""
};

class PrinterRecordsTest : public SettingsTest,
                           public ::testing::WithParamInterface<PrinterCase> {};

TEST_P(PrinterRecordsTest, AppliesTheGrammar) {
  const PrinterCase& c = GetParam();
  Run(c.tail, c.ini);
  EXPECT_EQ(p.printer.port, c.port);
  EXPECT_EQ(p.printer.INITT, c.initt);
  EXPECT_EQ(p.printer.INITW, c.initw);
  EXPECT_EQ(p.printer.AFTERF, c.afterf);
  EXPECT_EQ(p.printer.AFTERP, c.afterp);
  // The whole console text is compared, so a stray message fails the case as well. The invalid
  // record is quoted trimmed but in its own case.
  std::string expected = "Using C:\\KIVO.INI...\n";
  if (!c.message.empty()) expected += "Invalid record type in KIVO.INI: " + c.message + "\n";
  EXPECT_EQ(Output(), expected);
}

// The default of AFTERF and AFTERP, expected wherever no record replaces it.
const std::string kFF = "\x0c";

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterRecordsTest,
    ::testing::Values(
        PrinterCase{"LowerCaseKeyOverridesSlashP", "/PLPT3:", "port=LPT2:\r\n", "LPT2:", "", "",
                    kFF, kFF, ""},
        PrinterCase{"ValueKeepsItsCase", "", "Port=lpt2:\r\n", "lpt2:", "", "", kFF, kFF, ""},
        PrinterCase{"BlankBeforeEqualsIsInvalid", "", "PORT =LPT2:\r\n", "LPT1:", "", "", kFF, kFF,
                    "PORT =LPT2:"},
        PrinterCase{"TrimmedOnBothSides", "", "   PORT=LPT3:   \r\n", "LPT3:", "", "", kFF, kFF,
                    ""},
        PrinterCase{"PtypeIgnored", "", "PTYPE=HPLJ\r\nptype=\r\n", "LPT1:", "", "", kFF, kFF, ""},
        PrinterCase{"AfterfNoneInLowerCase", "", "AFTERF=(none)\r\n", "LPT1:", "", "", "", kFF, ""},
        PrinterCase{"PortNoneIsTheText", "", "PORT=(NONE)\r\n", "(NONE)", "", "", kFF, kFF, ""},
        PrinterCase{"EscapeThenLetter", "", "INITT=/027E\r\n", "LPT1:",
                    "\x1b"
                    "E",
                    "", kFF, kFF, ""},
        PrinterCase{"DoubleSlash", "", "INITW=//065\r\n", "LPT1:", "", "/A", kFF, kFF, ""},
        PrinterCase{"FourthDigitStays", "", "AFTERP=/0271\r\n", "LPT1:", "", "", kFF,
                    "\x1b"
                    "1",
                    ""},
        PrinterCase{"ShortEscapesAtTheEnd", "", "INITT=A/12\r\nINITW=B/1\r\nAFTERF=C/\r\n",
                    "LPT1:", "A\x0c", "B\x01", std::string("C\0", 2), kFF, ""},
        PrinterCase{"SlashFollowedByText", "", "INITT=/X/12Y\r\n", "LPT1:", "/X/12Y", "", kFF, kFF,
                    ""},
        PrinterCase{"MadeSlashNotExaminedAgain", "", "INITT=/047065\r\n", "LPT1:", "/065", "", kFF,
                    kFF, ""},
        PrinterCase{"HighestCode", "", "INITT=/255/000\r\n", "LPT1:", std::string("\xff\0", 2), "",
                    kFF, kFF, ""},
        PrinterCase{"PortHasNoEscapes", "", "PORT=/076PT2\r\n", "/076PT2", "", "", kFF, kFF, ""},
        PrinterCase{"LastRecordWins", "", "PORT=LPT2\r\nPORT=LPT3\r\nafterp=x\r\n", "LPT3", "", "",
                    kFF, "x", ""},
        PrinterCase{"CommentsAndEmptyLines", "",
                    ":PORT=A\r\n;PORT=B\r\n'PORT=C\r\n/*PORT=D\r\n   ; PORT=E\r\n\r\n     \r\n",
                    "LPT1:", "", "", kFF, kFF, ""},
        PrinterCase{"LowerCaseColorIsInvalid", "", "color=14 1 15 7 0 7 15 3\r\n", "LPT1:", "", "",
                    kFF, kFF, "color=14 1 15 7 0 7 15 3"},
        PrinterCase{"RecordsAroundAnInvalidOneApply", "",
                    "PORT=LPT2\r\n  Junk here \r\nINITT=B\r\n", "LPT2", "B", "", kFF, kFF,
                    "Junk here"},
        PrinterCase{"LineFeedOnlyLines", "", "PORT=PRN\nINITW=/066", "PRN", "", "B", kFF, kFF, ""},
        // The user's settings file takes any port as written: a device, a file, a folder.
        PrinterCase{"PortNulAndPrn", "", "PORT=nul\r\nPORT=PRN:\r\n", "PRN:", "", "", kFF, kFF, ""},
        PrinterCase{"PortFileIsTaken", "", "PORT=..\\VICTIM.TXT\r\n", "..\\VICTIM.TXT", "", "", kFF,
                    kFF, ""},
        PrinterCase{"PortDeviceInAFolderIsTaken", "", "PORT=C:\\DOCS\\LPT2\r\n", "C:\\DOCS\\LPT2",
                    "", "", kFF, kFF, ""},
        PrinterCase{"PortWithExtensionIsTaken", "", "PORT=LPT2.TXT\r\n", "LPT2.TXT", "", "", kFF,
                    kFF, ""},
        PrinterCase{"PortFileReplacesTheCommandLinesFile", "/POUT.PRN", "PORT=OTHER.TXT\r\n",
                    "OTHER.TXT", "", "", kFF, kFF, ""},
        PrinterCase{"EmptyPortIsTaken", "/PLPT2:", "PORT=\r\n", "", "", "", kFF, kFF, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two invalid records make two pauses, 2 x 5 = 10 seconds on the scripted clock. The upper bound
// of 11 shows that the valid record adds no pause, and the port shows that it is still applied.
TEST_F(SettingsTest, EachInvalidRecordPausesFiveSeconds) {
  double start = sm.clock.now;
  Run("", "ONE\r\nTWO\r\nPORT=LPT4:\r\n");
  EXPECT_GE(sm.clock.now - start, 10.0);
  EXPECT_LT(sm.clock.now - start, 11.0);
  EXPECT_EQ(Output(),
            "Using C:\\KIVO.INI...\n"
            "Invalid record type in KIVO.INI: ONE\n"
            "Invalid record type in KIVO.INI: TWO\n");
  EXPECT_EQ(p.printer.port, "LPT4:");
}

TEST_F(SettingsTest, AKeyEndsThePauseEarly) {
  // The key comes one second into the pause, so ending under two seconds proves that it cut the
  // five seconds short. The queue must be empty afterwards, or the key would remain for the viewer
  // to act on.
  sm.keyboard.Pause(1).Key("x");
  double start = sm.clock.now;
  Run("", "BAD\r\n");
  EXPECT_LT(sm.clock.now - start, 2.0);
  EXPECT_TRUE(sm.keyboard.Empty());
}

// A click is no key for the pause: the message stays its five seconds, and neither the clicks
// nor the wheel made meanwhile are left for the viewer to carry out.
TEST(SettingsPause, ClicksDoNotEndTheInvalidRecordPauseAndAreDropped) {
  // Built by hand because this machine takes an argument, whereas the fixture's is default
  // constructed.
  ScriptedMachine sm(2);
  Program p{sm.machine};
  p.programName = "RIZUV";
  p.slots.defaults = kDelivered;
  p.view.mousePresent = 2;
  sm.dos.AddFile("C:\\KIVO.INI", "BAD\r\n");
  // These events fall one and two seconds into the five-second pause. If a click ended it, the
  // elapsed time would be near one second and miss the lower bound.
  sm.keyboard.Pause(1).MouseClickAt(0, 1, 52).Pause(1).MouseClickAt(1, 10, 10).MouseWheel(2);
  double start = sm.clock.now;
  LoadConfiguration(p);
  EXPECT_GE(sm.clock.now - start, 5.0);
  EXPECT_LT(sm.clock.now - start, 6.0);
  // Starting from -1 makes the sum below -2 if GetPresses wrote nothing, so 0 can only come from
  // real counts.
  int16_t left = -1, right = -1;
  sm.mouse.GetPresses(left, right);
  EXPECT_EQ(left + right, 0);
  EXPECT_EQ(sm.mouse.GetWheel(), 0);
}

// A number out of the byte range is no character: the record is invalid, start-up goes on.
TEST_F(SettingsTest, EscapeAboveTwoHundredFiftyFiveIsAnInvalidRecord) {
  double start = sm.clock.now;
  // Two of the four records carry a code above 255. They leave their strings untouched: INITT
  // keeps code 27 from the first record and AFTERF keeps its default. 255 is the highest code
  // accepted.
  Run("", "INITT=/027\r\nINITT=/999\r\nafterf=x/256\r\nINITW=/255\r\n");
  EXPECT_EQ(p.printer.INITT, "\x1b");
  EXPECT_EQ(p.printer.AFTERF, "\x0c");
  EXPECT_EQ(p.printer.INITW, "\xff");
  EXPECT_EQ(Output(),
            "Using C:\\KIVO.INI...\n"
            "Invalid record type in KIVO.INI: INITT=/999\n"
            "Invalid record type in KIVO.INI: afterf=x/256\n");
  EXPECT_GE(sm.clock.now - start, 10.0);
}

// Records are at most 255 characters, as DOS's line input reads them; a longer line is an
// invalid record, shown as far as those 255 characters, and the lines after it still count.
TEST_F(SettingsTest, RecordLongerThan255CharactersIsInvalid) {
  // 7 characters of key plus 248 make exactly 255, the longest record that is accepted.
  const std::string longest = "AFTERP=" + std::string(248, 'p');
  // 8 characters including the two leading blanks plus 248 make 256, one too many. The blanks
  // count towards the limit because the cut comes before trimming, so the message shows 255 - 8 =
  // 247 of the letters.
  const std::string tooLong = "  INITT=" + std::string(248, 'i');
  // Far beyond the limit, to check that the rest of an overlong line is skipped and not taken as
  // further records. The message shows 5 + 250 = 255 characters.
  const std::string huge = "PORT=" + std::string(10'000'000, 'h');
  Run("", longest + "\r\n" + tooLong + "\r\n" + huge + "\r\nINITW=w\r\n");
  EXPECT_EQ(p.printer.AFTERP, std::string(248, 'p'));
  EXPECT_EQ(p.printer.INITT, "");
  EXPECT_EQ(p.printer.port, "LPT1:");
  EXPECT_EQ(p.printer.INITW, "w");
  EXPECT_EQ(Output(),
            "Using C:\\KIVO.INI...\n"
            "Invalid record type in KIVO.INI: INITT=" +
                std::string(247, 'i') +
                "\n"
                "Invalid record type in KIVO.INI: PORT=" +
                std::string(250, 'h') + "\n");
}

// ExpandEscapes changes its argument in place and returns false when a code does not fit a byte.
// "(NONE)" empties the value only if it is the entire text; with anything after it, it is literal.
TEST(ExpandEscapes, NoneOnlyWhenWhole) {
  std::string value = "(None)";
  EXPECT_TRUE(ExpandEscapes(value));
  EXPECT_EQ(value, "");
  value = "(NONE)/027";
  EXPECT_TRUE(ExpandEscapes(value));
  EXPECT_EQ(value, "(NONE)\x1b");
  value = "/";
  EXPECT_TRUE(ExpandEscapes(value));
  EXPECT_EQ(value, std::string(1, '\0'));
  // The first code is in range and the second is one too high, which is enough to reject the whole
  // value. What the string holds after a failure is left unchecked.
  value = "A/255B/256";
  EXPECT_FALSE(ExpandEscapes(value));
}

// ---- Where the file is found ----

struct CandidateCase {
  const char* name;
  std::vector<std::string> files;  // each holds INITT= its own path
  // Given without the drive, such as "\\DOCS". An empty string would leave the scripted machine's
  // own current directory in place.
  std::string currentDirectory;    // on drive C
  std::string programPath;
  std::string tail;
  // Compared with INITT, which works because each file stores its own path there. The paths
  // contain backslashes but no slashes, so escape expansion leaves them as written.
  std::string used;  // the file read, or "" for none
};

class CandidatesTest : public SettingsTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(CandidatesTest, FirstExistingCandidateIsRead) {
  const CandidateCase& c = GetParam();
  for (const std::string& f : c.files) {
    size_t slash = f.rfind('\\');
    // In "C:\\KIVO.INI" the last backslash is at index 2, the root, which needs no directory. In
    // "C:\\DOCS\\KIVO.INI" it is at index 7, so "C:\\DOCS" is added before the file.
    if (slash > 2) sm.dos.AddDirectory(f.substr(0, slash));
    sm.dos.AddFile(f, "INITT=" + f + "\r\n");
  }
  if (!c.currentDirectory.empty()) {
    // Created here as well, since some cases put no file into the directory they make current.
    sm.dos.AddDirectory("C:" + c.currentDirectory);
    sm.dos.SetCurrentDirectoryOf('C', c.currentDirectory);
  }
  sm.dos.SetProgramPath(c.programPath);
  Run(c.tail);
  if (c.used.empty()) {
    EXPECT_EQ(Output(), "");
    EXPECT_TRUE(sm.dos.opened.empty());
    EXPECT_EQ(p.printer.INITT, "");
  } else {
    EXPECT_EQ(p.printer.INITT, c.used);
    // Exactly one file may be opened: the search stops at the first that exists and does not merge
    // the later ones. It is an ASSERT because the next line reads element 0.
    ASSERT_EQ(sm.dos.opened.size(), 1u);
    EXPECT_EQ(Output(), "Using " + sm.dos.opened[0] + "...\n");
  }
  // Holds for both outcomes: the settings file must be closed again once it has been read.
  EXPECT_EQ(sm.dos.openFiles(), 0);
}

// The order is the root of drive C, the current directory, then the directory of the program path.
// That last place needs a backslash to cut at, so "KIVO.EXE" or an empty path leaves only the
// first two. "/-I" prevents the search even though two files exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, CandidatesTest,
    ::testing::Values(
        CandidateCase{"NoneAnywhere", {}, "\\DOCS", "C:\\BIN\\KIVO.EXE", "", ""},
        CandidateCase{"RootOfDriveCFirst",
                      {"C:\\KIVO.INI", "C:\\DOCS\\KIVO.INI", "C:\\BIN\\KIVO.INI"},
                      "\\DOCS",
                      "C:\\BIN\\KIVO.EXE",
                      "",
                      "C:\\KIVO.INI"},
        CandidateCase{"CurrentDirectorySecond",
                      {"C:\\DOCS\\KIVO.INI", "C:\\BIN\\KIVO.INI"},
                      "\\DOCS",
                      "C:\\BIN\\KIVO.EXE",
                      "",
                      "C:\\DOCS\\KIVO.INI"},
        CandidateCase{"ProgramDirectoryThird",
                      {"C:\\BIN\\KIVO.INI"},
                      "\\DOCS",
                      "C:\\BIN\\KIVO.EXE",
                      "",
                      "C:\\BIN\\KIVO.INI"},
        CandidateCase{
            "ProgramPathWithoutBackslash", {"C:\\BIN\\KIVO.INI"}, "\\DOCS", "KIVO.EXE", "", ""},
        CandidateCase{"EmptyProgramPath", {"C:\\BIN\\KIVO.INI"}, "\\DOCS", "", "", ""},
        CandidateCase{"SkipFlagLooksNowhere",
                      {"C:\\KIVO.INI", "C:\\DOCS\\KIVO.INI"},
                      "\\DOCS",
                      "C:\\BIN\\KIVO.EXE",
                      "/-I",
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Colours ----

struct ColorCase {
  const char* name;
  std::string tail;
  std::string ini;               // "" for no settings file
  std::array<int16_t, 8> pairs;  // text, bar, mark, found: fg then bg
  // Each is worked out from the pair of the same name; bar 15 on 1 gives 1 x 16 + 15 = 31.
  std::array<int16_t, 4> attrs;  // textAttr, barAttr, markAttr, foundAttr
};

class ColorsTest : public SettingsTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorsTest, PairsAndAttributes) {
  const ColorCase& c = GetParam();
  // An empty text means no file at all, so the defaults chosen by the options are tested without
  // the reader running.
  if (c.ini.empty())
    Run(c.tail);
  else
    Run(c.tail, c.ini);
  const ColorScheme& s = p.colors;
  std::array<int16_t, 8> pairs = {s.textColors.fg,  s.textColors.bg, s.barColors.fg,
                                  s.barColors.bg,   s.markColors.fg, s.markColors.bg,
                                  s.foundColors.fg, s.foundColors.bg};
  EXPECT_EQ(pairs, c.pairs);
  std::array<int16_t, 4> attrs = {s.textAttr, s.barAttr, s.markAttr, s.foundAttr};
  EXPECT_EQ(attrs, c.attrs);
}

// The COLOR value is read by position: two characters of fg, one of bg, one skipped, four times
// over. "150 151" is thus 15 on 0 and 15 on 1, and the skipped character may be anything. Missing
// or unreadable parts become 0, and text after the fourth pair is ignored. A record replaces the
// whole set, so "COLOR=2" leaves nothing of the one before it. Values are stored without a range
// test: "-1" stays -1, and ".6" rounds to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorsTest,
    ::testing::Values(
        ColorCase{"ColourDefaults", "", "", {15, 0, 15, 1, 15, 7, 14, 3}, {15, 31, 127, 62}},
        ColorCase{"MonoDefaults", "/MONO", "", {15, 0, 0, 7, 0, 7, 15, 7}, {15, 112, 112, 127}},
        ColorCase{"RecordOfTheDefaults",
                  "/MONO",
                  "COLOR=150 151 157 143\r\n",
                  {15, 0, 15, 1, 15, 7, 14, 3},
                  {15, 31, 127, 62}},
        ColorCase{"ShortRecord", "", "COLOR=15\r\n", {15, 0, 0, 0, 0, 0, 0, 0}, {15, 0, 0, 0}},
        ColorCase{"LeadingBlanksAndBlink",
                  "",
                  "COLOR= 71x311-151 03\r\n",
                  {7, 1, 31, 1, 15, 1, 3, 0},
                  {23, 159, 31, 3}},
        ColorCase{"TextIsZeroAndTailIgnored",
                  "",
                  "COLOR=ab0 150 150 1509999\r\n",
                  {0, 0, 15, 0, 15, 0, 15, 0},
                  {0, 15, 15, 15}},
        ColorCase{"SecondRecordReplacesAll",
                  "",
                  "COLOR=11122233344455\r\nCOLOR=2\r\n",
                  {2, 0, 0, 0, 0, 0, 0, 0},
                  {2, 0, 0, 0}},
        ColorCase{"NoRangeTest",
                  "",
                  "COLOR=999 -11 47F .65\r\n",
                  {99, 9, -1, 1, 47, 0, 1, 5},
                  {147, 159, 15, 81}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AttributeCase {
  int16_t fg, bg, attr;
};

class MakeAttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(MakeAttributeTest, BitsThatCount) {
  const AttributeCase& c = GetParam();
  // Starts at a value no case expects, so an output that MakeAttribute failed to write is noticed.
  // AttributeOf must return the same result for the same pair.
  int16_t attr = -1;
  MakeAttribute(c.fg, c.bg, attr);
  EXPECT_EQ(attr, c.attr);
  EXPECT_EQ(AttributeOf(c.fg, c.bg), c.attr);
}

// The low four bits of fg and bg form the two halves of the byte, and bit 16 of fg also sets bit
// 128. For 31 on 1 that is 15 + 16 + 128 = 159. For 7 on 9 the 128 comes from bg instead: 9 x 16 +
// 7 = 151. Higher bits drop out, so 47 counts as 15 and a bg of 23 as 7.
INSTANTIATE_TEST_SUITE_P(Cases, MakeAttributeTest,
                         ::testing::Values(AttributeCase{15, 1, 31}, AttributeCase{14, 3, 62},
                                           AttributeCase{0, 7, 112}, AttributeCase{31, 1, 159},
                                           AttributeCase{7, 9, 151}, AttributeCase{47, 0, 15},
                                           AttributeCase{15, 23, 127}));

// The fields are given other values first, so the test shows that the configuration step resets
// them and does not rely on a freshly built Program. It also has to leave a ruler template of 89
// characters and -1 in the first line table entry.
TEST_F(SettingsTest, RulerAndLineTableReset) {
  p.view.rulerOn = 1;
  p.view.rulerColumn = 5;
  p.lineTable(0) = 77;
  Run("");
  EXPECT_EQ(p.view.rulerOn, 0);
  EXPECT_EQ(p.view.rulerColumn, 0);
  EXPECT_EQ(p.rulerTemplate.size(), 89u);
  EXPECT_EQ(p.lineTable(0), -1);
}

}  // namespace
}  // namespace kivo
