// EXTFSPEC on a scripted DOS with drives C: and D:, C: current in \DOCS, C:\DOCS\OLD existing.
#include "text/extfspec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted/scripted_machine.h"

namespace kivo {
namespace {

// Drives EXTFSPEC through a table of specifications, then through two single cases on machines of
// their own. For each table row the fixture builds a fresh scripted DOS, the test makes one call,
// and the status, the completed path and the current drive are compared. In the rows, status 1
// goes with an absent drive, 2 with a missing directory and -1 with a malformed specification.
struct SpecCase {
  const char* specification;
  const char* defaultExtension;
  const char* result;  // nullptr: not checked (status -1)
  int16_t status;
};

// Names are cut to eight characters and extensions to three, in directories too:
// longdirectory.extension\x becomes LONGDIRE.EXT\X.TXT. A typed dot keeps the default extension
// out, so "report." ends in a bare dot.
const SpecCase kSpecCases[] = {
    {"report.txt", "TXT", "C:\\DOCS\\REPORT.TXT", 0},
    {"report", "TXT", "C:\\DOCS\\REPORT.TXT", 0},
    {"report.", "TXT", "C:\\DOCS\\REPORT.", 0},
    {"Report.Md", "txt", "C:\\DOCS\\REPORT.MD", 0},
    {"a/b/c.txt", "TXT", "C:\\DOCS\\A\\B\\C.TXT", 2},
    {"\\verylongname.text", "TXT", "C:\\VERYLONG.TEX", 0},
    {"old", "TXT", "C:\\DOCS\\OLD\\*.*", 0},
    {"old\\", "TXT", "C:\\DOCS\\OLD\\*.*", 0},
    {"old\\x", "TXT", "C:\\DOCS\\OLD\\X.TXT", 0},
    {"..\\", "TXT", "C:\\*.*", 0},
    {"..", "TXT", "C:\\*.*", 0},
    {".", "TXT", "C:\\DOCS\\*.*", 0},
    {"old\\..\\.\\x", "TXT", "C:\\DOCS\\X.TXT", 0},
    {"c:\\docs\\old\\..\\..\\x", "TXT", "C:\\X.TXT", 0},
    {"nodir\\", "TXT", "C:\\DOCS\\NODIR\\*.*", 2},
    {"\\nodir\\longfilename.c", "TXT", "C:\\NODIR\\LONGFILE.C", 2},
    {"longdirectory.extension\\x", "TXT", "C:\\DOCS\\LONGDIRE.EXT\\X.TXT", 2},
    {"d:x", "TXT", "D:\\X.TXT", 0},
    {"D:\\", "TXT", "D:\\*.*", 0},
    {"q:x", "TXT", "Q:\\X.TXT", 1},
    {"q:a\\b", "TXT", "Q:\\A\\B.TXT", 1},  // no directory is looked at
    {"d:", "TXT", "D:\\*.*", 0},
    {"x", ".TEXT", "C:\\DOCS\\X.TEX", 0},
    {"x", "", "C:\\DOCS\\X.", 0},
    {"\\..\\x", "TXT", nullptr, -1},
    {"a\\\\b", "TXT", nullptr, -1},
    {"c:d:x", "TXT", nullptr, -1},
    {"cc:x", "TXT", nullptr, -1},
    {"my+file", "TXT", nullptr, -1},
    {"", "TXT", "", -1},
    {"a\x01"
     "b",
     "TXT", "", -1},
    {"a\x7f", "TXT", "", -1},
    {"a\"b", "TXT", "", -1},
    {"a.b.c", "TXT", nullptr, -1},
    {"a.b.c\\x", "TXT", nullptr, -1},
    {"wild*.?", "TXT", "C:\\DOCS\\WILD*.?", 0},  // wildcards pass the check
};

class ExtfspecTest : public ::testing::TestWithParam<SpecCase> {
 protected:
  // D: stays in its root directory, so d:x gives D:\X.TXT while a bare name lands in C:\DOCS.
  ExtfspecTest() {
    sm.dos.AddDrive('D');
    sm.dos.AddDirectory("C:\\DOCS\\OLD");
    sm.dos.SetCurrentDirectoryOf('C', "\\DOCS");
  }
  ScriptedMachine sm;
};

TEST_P(ExtfspecTest, CompletesAndValidates) {
  const SpecCase& c = GetParam();
  // No row expects these values, so a checked output that the call leaves unset fails the test.
  std::string result = "junk";
  int16_t status = 99;
  EXTFSPEC(sm.dos, c.specification, c.defaultExtension, result, status);
  EXPECT_EQ(status, c.status) << c.specification;
  // Comparing a std::string with a null pointer is undefined, so rows without a result must skip
  // this.
  if (c.result) {
    EXPECT_EQ(result, c.result) << c.specification;
  }
  EXPECT_EQ(sm.dos.GetCurrentDrive(), "C") << c.specification;  // the current drive is kept
}

INSTANTIATE_TEST_SUITE_P(Specifications, ExtfspecTest, ::testing::ValuesIn(kSpecCases));

TEST(ExtfspecSameString, SpecificationAndResultMayBeOneString) {
  ScriptedMachine sm;
  std::string name = "notes";
  int16_t status = 99;
  // Input and output share one string, so the specification must be read before the result
  // overwrites it.
  EXTFSPEC(sm.dos, name, "TXT", name, status);
  EXPECT_EQ(name, "C:\\NOTES.TXT");
  EXPECT_EQ(status, 0);
}

TEST(ExtfspecOtherDrive, UsesThatDrivesCurrentDirectory) {
  ScriptedMachine sm;
  sm.dos.SetCurrentDirectoryOf('D', "\\WORK");
  int16_t status = 99;
  std::string result;
  EXTFSPEC(sm.dos, "d:out", "LST", result, status);
  EXPECT_EQ(result, "D:\\WORK\\OUT.LST");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sm.dos.GetCurrentDrive(), "C");
}

}  // namespace
}  // namespace kivo
