// The scripted-machine viewer fixture.
#include "support/viewer_fixture.h"

#include "document/attached_document.h"
#include "document/named_file.h"
#include "platform/console.h"
#include "startup/startup.h"
#include "viewer/command_loop.h"
#include "viewer/draw_screen.h"
#include "viewer/ruler.h"

namespace kivo {

namespace {

// Builds the bytes of test executables and brings a Program on the scripted machine to the state a
// test begins with. Put32 and Put16 append integers low byte first; the block builders use them,
// and the executable builders join the blocks behind a 1,024-byte image. Load and LoadFile both
// store their executable through Start, open the document and finish in AtTheTop. Draw and RunLoop
// then work on that Program, so a test loads first.
void Put32(std::string& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}

}  // namespace

// The table holds the offset of each line's LF in the text, after a leading -1, so every line
// starts one past the entry before it. The lines "ab" and "c" give the text "ab\r\nc\r\n" and the
// table -1, 3, 6.
std::string BuildDocumentBlock(const std::vector<std::string>& lines) {
  std::string text;
  std::string table;
  Put32(table, -1);
  int32_t longest = 0;
  for (const std::string& line : lines) {
    text += line;
    text += "\r";
    Put32(table, static_cast<int32_t>(text.size()));
    text += "\n";
    longest = std::max<int32_t>(longest, static_cast<int32_t>(line.size()));
  }
  int16_t count = static_cast<int16_t>(lines.size());
  std::string block;
  // The length counts the 10 header bytes and the count + 1 table entries, but not the text: two
  // lines give 10 + 4 * 3 = 22.
  Put32(block, 10 + 4 * (count + 1));
  Put16(block, count);
  Put32(block, longest);
  return block + table + text;
}

std::string BuildLogoBlock(const std::string& logoString,
                           const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& glyphs) {
  std::string block;
  // Six header bytes (length, string size, glyph count), then 17 for each glyph: its code and 16
  // rows. The two counts are single bytes, so neither may exceed 255.
  Put32(block, static_cast<int32_t>(6 + 17 * glyphs.size() + logoString.size()));
  block += static_cast<char>(logoString.size());
  block += static_cast<char>(glyphs.size());
  for (const auto& [code, bitmap] : glyphs) {
    block += static_cast<char>(code);
    // A short bitmap is filled up with zero rows and a long one cut, which keeps each glyph at the
    // 17 bytes counted in the length.
    for (int row = 0; row < 16; ++row)
      block += static_cast<char>(row < static_cast<int>(bitmap.size()) ? bitmap[row] : 0);
  }
  return block + logoString;
}

std::string BuildExecutable(const std::vector<std::string>& lines, const std::string& logoBlock) {
  std::string image(1024, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[4] = 2;  // pageCount 2, lastPageBytes 0: the image is 1,024 bytes
  return image + logoBlock + BuildDocumentBlock(lines);
}

std::string BuildFileViewer(const std::string& logoBlock) {
  std::string mark;
  Put32(mark, 4);
  // The cut at 1,024 drops the logo and the empty document block that BuildExecutable appends; the
  // mark, a length of 4 that covers just itself, takes the document's place.
  return BuildExecutable({}, logoBlock).substr(0, 1024) + logoBlock + mark;
}

void ViewerTest::Start(const std::string& executable) {
  sm.dos.AddFile(kTestProgramPath, executable);
  sm.dos.SetProgramPath(kTestProgramPath);
  InitializeProgram(p);
  p.programName = "KIVO";
  p.colors = ColorScheme{};
  p.printer = PrinterSettings{};
  BuildRulerTemplate(p);
}

void ViewerTest::AtTheTop() {
  p.view.topLine = 1;
  p.view.leftColumn = 1;
  SetColors(sm.machine, p.colors.textColors.fg, p.colors.textColors.bg);
}

void ViewerTest::LoadFile(const std::string& bytes, const std::string& path) {
  sm.dos.AddFile(path, bytes);
  Start(BuildFileViewer());
  // OpenNamedFile is given nothing but the Program, so the path must be in it before the call.
  p.documentPath = path;
  OpenNamedFile(p);
  AtTheTop();
}

void ViewerTest::Load(const std::vector<std::string>& lines) {
  Start(BuildExecutable(lines));
  p.lineTable(0) = -1;
  // A failed assertion returns from Load before AtTheTop, but does not end the test that called
  // it.
  ASSERT_TRUE(LoadDocumentBlock(p, kTestTitleSlot, kTestDateSlot));
  AtTheTop();
}

void ViewerTest::Draw() {
  DrawScreen(p);
}

int16_t ViewerTest::RunLoop() {
  DrawScreen(p);
  return CommandLoop(p);
}

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

}  // namespace kivo
