// Tests of the whole viewer on the scripted machine: an executable with an attached document
// in the scripted DOS, a Program set up as start-up leaves it, and screen accessors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted/scripted_machine.h"
#include "program/program.h"

namespace kivo {

// The document block for these lines (CR LF after each).
std::string BuildDocumentBlock(const std::vector<std::string>& lines);
// An empty logo block, or one with glyphs and a string.
std::string BuildLogoBlock(
    const std::string& logoString = {},
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& glyphs = {});
// An MZ image of 1,024 bytes (pageCount 2, lastPageBytes 0), the logo block, the document.
std::string BuildExecutable(const std::vector<std::string>& lines,
                            const std::string& logoBlock = BuildLogoBlock());
// The same image and logo block with the mark of a file viewer, which carries no document.
std::string BuildFileViewer(const std::string& logoBlock = BuildLogoBlock());

// A screen row as Row() reads it: text padded with blanks to 80 columns.
inline std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

constexpr char kTestProgramPath[] = "C:\\KIVO.EXE";
constexpr char kTestTitleSlot[] = "<1>=<<Test Document                 >>";
constexpr char kTestDateSlot[] = "<2>=<<12/20/26 10:00>>";

class ViewerTest : public ::testing::Test {
 protected:
  explicit ViewerTest(int16_t mouseButtons = 0) : sm(mouseButtons) {}

  // Stores the executable, sets up the Program as start-up does (fixed texts, default colours
  // and printer settings, ruler template) and loads the document with file 1 open.
  void Load(const std::vector<std::string>& lines);
  // Stores bytes as the file path and opens it as a file viewer opens a named file, with the
  // Program set up as for Load.
  void LoadFile(const std::string& bytes, const std::string& path = "C:\\F.TXT");
  void Draw();
  // DrawScreen, then the command loop until it returns.
  int16_t RunLoop();

  std::string Row(int row) const { return RowText(sm.machine.video, row); }
  uint8_t Attr(int row, int column) const { return sm.machine.video.At(row, column).attr; }
  uint8_t Char(int row, int column) const { return sm.machine.video.At(row, column).ch; }

  ScriptedMachine sm;
  Program p{sm.machine};

 private:
  // The executable as C:\KIVO.EXE, and the Program as start-up leaves it before the document.
  void Start(const std::string& executable);
  // The first line at the top, column 1, in the text colours.
  void AtTheTop();
};

// Numbered lines "line 1", "line 2", ...
std::vector<std::string> NumberedLines(int count);

}  // namespace kivo
