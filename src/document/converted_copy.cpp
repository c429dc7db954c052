// The expanded copy of a named file. The file's text is read once; each line's bytes, with
// tabs expanded (and UTF-8 text converted to code page 437), and CR LF go to the copy, whose table entries are the positions of those
// CRs, so that a line of the copy is what the screen shows and search finds.
#include "document/converted_copy.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/utf8_text.h"
#include "program/line_geometry.h"

namespace kivo {

namespace {

constexpr int32_t kTabStop = 8;
constexpr int32_t kLongestLine = 32767;
// Says how a UTF-8 text is encoded; no part of its first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's own bytes of lines first to last of the copy.
int SourceOfLines(const Program& p, int16_t first, int16_t last, int32_t& start, int32_t& after) {
  start = p.sourceStarts[static_cast<size_t>(first)];
  after = p.sourceStarts[static_cast<size_t>(last) + 1];
  return p.sourceFile;
}

}  // namespace

bool ExpandTabsInCopy(Program& p) {
  Dos& dos = p.machine.dos;
  LineTable& table = p.lineTable;
  const int lines = p.view.lineCount;
  std::string text(static_cast<size_t>(std::max(p.textEnd - 1, 0)), '\0');
  text.resize(static_cast<size_t>(
      std::max(dos.ReadAt(p.documentFile, 1, text.data(), static_cast<int32_t>(text.size())), 0)));

  // Where each line starts and how long it is, in the file, before the table changes.
  std::vector<int32_t> starts(static_cast<size_t>(lines) + 2);
  std::vector<int32_t> lengths(static_cast<size_t>(lines) + 1);
  for (int i = 1; i <= lines; ++i) {
    starts[static_cast<size_t>(i)] = static_cast<int32_t>(LineStart(p, i));
    lengths[static_cast<size_t>(i)] = static_cast<int32_t>(LineLength(p, i));
  }
  starts[static_cast<size_t>(lines) + 1] = p.textEnd;

  std::string copy;
  copy.reserve(text.size() + text.size() / 4 + 2 * static_cast<size_t>(lines));
  std::vector<int32_t> ends(static_cast<size_t>(lines) + 1);
  int32_t longest = 0;
  for (int i = 1; i <= lines; ++i) {
    const size_t lineStart = copy.size();
    const size_t from = static_cast<size_t>(starts[static_cast<size_t>(i)] - 1);
    const size_t length = static_cast<size_t>(lengths[static_cast<size_t>(i)]);
    if (p.utf8Text) {
      std::string_view line = std::string_view(text).substr(std::min(from, text.size()), length);
      if (i == 1 && line.substr(0, 3) == kByteOrderMark) line.remove_prefix(3);
      AppendUtf8Line(copy, line, lineStart);
    } else {
      for (size_t k = from; k < from + length && k < text.size(); ++k) {
        if (text[k] == '\t')
          copy.append(kTabStop - (copy.size() - lineStart) % kTabStop, ' ');
        else
          copy += text[k];
      }
    }
    const int32_t width = static_cast<int32_t>(copy.size() - lineStart);
    if (width > kLongestLine) return false;
    longest = std::max(longest, width);
    ends[static_cast<size_t>(i)] = static_cast<int32_t>(copy.size()) + 1;  // the CR
    copy += "\r\n";
  }

  table.ClearShortEnds();
  for (int i = 1; i <= lines; ++i) table(i) = ends[static_cast<size_t>(i)];
  p.view.longestLine = longest;
  p.textEnd = static_cast<int32_t>(copy.size()) + 1;
  p.sourceFile = p.documentFile;
  p.sourceStarts = std::move(starts);
  p.copySource = SourceOfLines;
  p.documentFile = dos.OpenMemoryFile(std::move(copy));
  return true;
}

}  // namespace kivo
