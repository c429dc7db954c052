// The expanded copy of a named file. The file's text is read once; each line's bytes, with
// tabs expanded (and UTF-8 text converted to code page 437), and CR LF go to the copy,
// whose table entries are the positions of those CRs, so that a line of the copy is what the
// screen shows and search finds.
#include "document/converted_copy.h"

#include <algorithm>
#include <cstring>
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
constexpr char kCtrlZ = 26;
constexpr int32_t kUtf8Read = 64 * 1024;
// Says how a UTF-8 text is encoded; no part of its first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's own bytes of lines first to last of the copy.
int SourceOfLines(const Program& p, int16_t first, int16_t last, int32_t& start, int32_t& after) {
  start = p.sourceStarts[static_cast<size_t>(first)];
  after = p.sourceStarts[static_cast<size_t>(last) + 1];
  return p.sourceFile;
}

// The copy being made: its bytes, the position of each line's CR, the longest line.
struct Copy {
  std::string bytes;
  std::vector<int32_t> ends{0};
  int32_t longest = 0;

  // Ends the line that began at lineStart; false when it is too long.
  bool EndLine(size_t lineStart) {
    const int32_t width = static_cast<int32_t>(bytes.size() - lineStart);
    if (width > kLongestLine) return false;
    longest = std::max(longest, width);
    ends.push_back(static_cast<int32_t>(bytes.size()) + 1);  // the CR
    bytes += "\r\n";
    return true;
  }
};

// The file's text: its bytes up to the first Ctrl-Z.
std::string TextOf(Program& p, int32_t length) {
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  text.resize(static_cast<size_t>(std::max(
      p.machine.dos.ReadAt(p.documentFile, 1, text.data(), static_cast<int32_t>(text.size())),
      0)));
  return text;
}

// File 1 becomes the copy, with its table; the file itself stays open as sourceFile.
void ShowCopy(Program& p, Copy& copy, std::vector<int32_t> starts) {
  LineTable& table = p.lineTable;
  const int lines = static_cast<int>(copy.ends.size()) - 1;
  table.ClearShortEnds();
  table(0) = -1;
  for (int i = 1; i <= lines; ++i) table(i) = copy.ends[static_cast<size_t>(i)];
  p.view.documentBase = 0;
  p.view.lineCount = static_cast<int16_t>(lines);
  p.view.longestLine = copy.longest;
  p.textEnd = static_cast<int32_t>(copy.bytes.size()) + 1;
  p.sourceFile = p.documentFile;
  p.sourceStarts = std::move(starts);
  p.copySource = SourceOfLines;
  p.documentFile = p.machine.dos.OpenMemoryFile(std::move(copy.bytes));
}

// UTF-8 text, read and converted in one pass that finds its lines too (the scan of the file
// as it is would be a second pass over the same bytes), in reads of 64 KiB, so that only the
// copy is held whole. Its lines end as ScanLineTable finds them; the caller has made sure
// that there are at most 16,000.
bool CopyUtf8Text(Program& p) {
  Dos& dos = p.machine.dos;
  std::string held;    // bytes read and not yet taken into lines
  int32_t heldAt = 1;  // the position of held[0]
  size_t at = 0;       // the first byte of held not yet taken
  bool ended = false;
  Copy copy;
  copy.bytes.reserve(static_cast<size_t>(std::max(dos.Length(p.documentFile), 0)) + 4096);
  std::vector<int32_t> starts{0, 1};
  while (true) {
    if (!ended) {
      const size_t had = held.size();
      held.resize(had + kUtf8Read);
      const int32_t got = std::max(
          dos.ReadAt(p.documentFile, heldAt + static_cast<int32_t>(had), held.data() + had,
                     kUtf8Read),
          0);
      held.resize(had + static_cast<size_t>(got));
      ended = got < kUtf8Read;
      const size_t ctrlZ = held.find(kCtrlZ, had);
      if (ctrlZ != std::string::npos) {
        held.resize(ctrlZ);
        ended = true;
      }
      if (heldAt == 1 && had == 0 && std::string_view(held).substr(0, 3) == kByteOrderMark)
        at = 3;  // its bytes stay the first line's own, for a copy
    }
    // Every line whose end has arrived (a CR at the end of what is held may begin a CR LF).
    for (;;) {
      size_t lineEnd = at;
      while (lineEnd < held.size() && held[lineEnd] != '\r' && held[lineEnd] != '\n') ++lineEnd;
      if (lineEnd == held.size() || (held[lineEnd] == '\r' && lineEnd + 1 == held.size() && !ended))
        break;
      const size_t lineStart = copy.bytes.size();
      AppendUtf8Line(copy.bytes, std::string_view(held).substr(at, lineEnd - at), lineStart);
      if (!copy.EndLine(lineStart)) return false;
      at = lineEnd + (held[lineEnd] == '\r' && lineEnd + 1 < held.size() && held[lineEnd + 1] == '\n' ? 2 : 1);
      starts.push_back(heldAt + static_cast<int32_t>(at));
    }
    if (ended) break;
    if (held.size() - at > 4 * static_cast<size_t>(kLongestLine) + 4) return false;
    held.erase(0, at);
    heldAt += static_cast<int32_t>(at);
    at = 0;
  }
  // A last line without a line end, or an empty text, is a line too.
  if (at < held.size() || copy.ends.size() == 1) {
    const size_t lineStart = copy.bytes.size();
    AppendUtf8Line(copy.bytes, std::string_view(held).substr(std::min(at, held.size())), lineStart);
    if (!copy.EndLine(lineStart)) return false;
    starts.push_back(heldAt + static_cast<int32_t>(held.size()));
  }
  ShowCopy(p, copy, std::move(starts));
  return true;
}

}  // namespace

bool ExpandTabsInCopy(Program& p) {
  if (p.utf8Text) return CopyUtf8Text(p);
  const int lines = p.view.lineCount;
  const std::string text = TextOf(p, p.textEnd - 1);

  // Where each line starts and how long it is, in the file, before the table changes.
  std::vector<int32_t> starts(static_cast<size_t>(lines) + 2);
  std::vector<int32_t> lengths(static_cast<size_t>(lines) + 1);
  for (int i = 1; i <= lines; ++i) {
    starts[static_cast<size_t>(i)] = static_cast<int32_t>(LineStart(p, i));
    lengths[static_cast<size_t>(i)] = static_cast<int32_t>(LineLength(p, i));
  }
  starts[static_cast<size_t>(lines) + 1] = p.textEnd;

  Copy copy;
  copy.bytes.reserve(text.size() + text.size() / 4 + 2 * static_cast<size_t>(lines));
  for (int i = 1; i <= lines; ++i) {
    const size_t lineStart = copy.bytes.size();
    const size_t from = static_cast<size_t>(starts[static_cast<size_t>(i)] - 1);
    const size_t length = static_cast<size_t>(lengths[static_cast<size_t>(i)]);
    for (size_t k = from; k < from + length && k < text.size(); ++k) {
      if (text[k] == '\t')
        copy.bytes.append(kTabStop - (copy.bytes.size() - lineStart) % kTabStop, ' ');
      else
        copy.bytes += text[k];
    }
    if (!copy.EndLine(lineStart)) return false;
  }
  ShowCopy(p, copy, std::move(starts));
  return true;
}

}  // namespace kivo
