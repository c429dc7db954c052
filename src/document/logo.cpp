// The logo block: up to five replacement glyphs loaded into the display's character set and
// the logo string made of their codes. Only on a VGA-class display under DOS 3 or later.
#include "document/logo.h"

#include <cstdint>
#include <string>
#include <utility>

#include "document/tail_reader.h"
#include "platform/console.h"

namespace kivo {

namespace {

constexpr int kMaxGlyphs = 5;
constexpr int kGlyphRecord = 17;  // character code and 16 rows of 8 pixels

}  // namespace

void LoadLogo(Program& p, std::string_view logoFileName, int16_t logoBlockNumber,
              std::string& logoString) {
  Machine& m = p.machine;
  if (!VgaPresent(m)) return;
  int16_t major = 0, minor = 0;
  m.dos.GetDosVersion(major, minor);
  if (major < 3) return;

  std::string path = m.dos.GetProgramPath();
  bool development =
      path.find("\\QB.EXE") != std::string::npos || path.find("\\VBDOS.EXE") != std::string::npos;
  // A program merely named like the development environment has no logo file beside it:
  // it starts without a logo rather than ending with "File not found".
  if (development && !m.dos.FileExists(logoFileName)) return;
  int handle = m.dos.Open(development ? logoFileName : std::string_view(path), FileMode::Binary);
  int64_t offset = development ? 0 : TailBlockOffset(m, handle, logoBlockNumber);

  // Layout: int32 block length, byte L, byte N, N glyph records, then L string bytes. A
  // block with more than five glyphs keeps the first five; the string follows all N.
  std::string counts = ReadExact(m, handle, offset + 4, 2);
  int length = static_cast<uint8_t>(counts[0]);
  int count = static_cast<uint8_t>(counts[1]);
  const int kept = count < kMaxGlyphs ? count : kMaxGlyphs;
  const std::string records = ReadExact(m, handle, offset + 6, count * kGlyphRecord);
  std::string text = ReadExact(m, handle, offset + 6 + count * kGlyphRecord, length);
  m.dos.Close(handle);

  logoString = std::move(text);
  for (int g = 0; g < kept; ++g) {
    const auto* record = reinterpret_cast<const uint8_t*>(records.data() + g * kGlyphRecord);
    m.display.LoadGlyph(record[0], record + 1);
  }
}

}  // namespace kivo
