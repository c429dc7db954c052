// The parts of a big file and the encoding of a named file. One scan of the whole file finds
// the parts: line ends are found with memchr in reads of 256 KiB, so a 100 MB log is scanned
// in about the time the terminal takes to start; each part's own table is built only when it
// is entered.
#include "startup/file_parts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/line_scan.h"
#include "document/named_file.h"
#include "document/utf8_text.h"

namespace kivo {

namespace {

constexpr int32_t kScanBytes = 256 * 1024;
constexpr size_t kDecisionBytes = 64 * 1024;
constexpr char kCtrlZ = 26;

// The next byte c in [from, end), else end.
const char* NextOf(const char* from, const char* end, char c) {
  const void* at = std::memchr(from, c, static_cast<size_t>(end - from));
  return at != nullptr ? static_cast<const char*>(at) : end;
}

// Puts count copies of entry index of the list right after it.
void RepeatEntry(FileList& list, int16_t index, int16_t count) {
  const char* shown = nullptr;
  const char* path = FileAt(list, index, shown);
  const char* after = path + std::strlen(path) + 1;  // the entry's own shown name
  after += std::strlen(after) + 1;
  const size_t from = static_cast<size_t>(path - list.entries.c_str());
  const size_t length = static_cast<size_t>(after - path);
  const std::string entry = list.entries.substr(from, length);
  std::string repeated;
  for (int16_t k = 0; k < count; ++k) repeated += entry;
  list.entries.insert(from + length, repeated);
  list.count = static_cast<int16_t>(list.count + count);
}

// OpenNamedFile's reading of file 1, and its refusals: a UTF-8 text is read as its copy is
// made; another is scanned, and copied when it holds a tab.
void ReadText(Program& p) {
  p.copySource = nullptr;
  LineScan::Result result = LineScan::kDone;
  if (p.utf8Text) {
    if (!p.convertedCopy(p)) result = LineScan::kLineTooLong;
  } else {
    const LineScan scan = ScanLineTable(p);
    result = scan.result;
    if (result == LineScan::kDone && scan.sawTab && !p.convertedCopy(p))
      result = LineScan::kLineTooLong;
  }
  if (result == LineScan::kDone) return;
  EndWithMessage(p,
                 result == LineScan::kTooManyLines
                     ? "\1 has more than 16000 lines.\n"
                     : "\1 has a line longer than 32767 characters.\n",
                 p.documentPath);
}

}  // namespace

TextShape ScanTextShape(Dos& dos, int file) {
  TextShape shape;
  std::string chunk(static_cast<size_t>(kScanBytes), '\0');
  int64_t position = 0;  // offset of chunk[0]
  int32_t partLines = 0;  // lines ended in the part being read
  bool crBefore = false;  // the last chunk ended in a CR; an LF may follow it
  for (bool ended = false; !ended;) {
    const int32_t got = dos.ReadAtLong(file, position + 1, chunk.data(), kScanBytes);
    const char* const first = chunk.data();
    const char* end = first + std::max(got, 0);
    ended = got < kScanBytes;
    if (position == 0) {
      const size_t decided = std::min(static_cast<size_t>(end - first), kDecisionBytes);
      const bool whole = ended && decided == static_cast<size_t>(end - first);
      shape.utf8 = StartsAsUtf8(std::string_view(first, decided), whole);
    }
    const char* const ctrlZ = NextOf(first, end, kCtrlZ);
    if (ctrlZ != end) {
      end = ctrlZ;
      ended = true;
    }
    const char* at = first;
    if (crBefore && at < end && *at == '\n') {
      ++at;  // the CR LF that the last chunk's CR began
      if (partLines == 0 && shape.partStarts.back() == position) ++shape.partStarts.back();
    }
    crBefore = false;
    const char* nextCr = NextOf(at, end, '\r');
    const char* nextLf = NextOf(at, end, '\n');
    while (true) {
      const char* lineEnd = std::min(nextCr, nextLf);
      if (lineEnd == end) break;
      at = lineEnd + 1;
      if (lineEnd == nextCr) {
        if (at < end && *at == '\n') {
          ++at;
          nextLf = NextOf(at, end, '\n');
        } else if (at == end) {
          crBefore = true;
        }
        nextCr = NextOf(at, end, '\r');
      } else {
        nextLf = NextOf(at, end, '\n');
      }
      if (++partLines == kMaxLines) {
        partLines = 0;
        shape.partStarts.push_back(position + (at - first));
      }
    }
    position += end - first;
  }
  shape.textEnd = position;
  // A part starts only where text follows.
  if (shape.partStarts.size() > 1 && shape.partStarts.back() >= shape.textEnd)
    shape.partStarts.pop_back();
  return shape;
}

int16_t OpenListedFile(Program& p, FileList& list, int16_t index, const char*& shown) {
  Dos& dos = p.machine.dos;
  std::vector<ListedText>& texts = p.listedTexts;
  const size_t at = static_cast<size_t>(index);
  if (texts.size() <= static_cast<size_t>(list.count)) texts.resize(static_cast<size_t>(list.count) + 1);
  const int file = dos.Open(p.documentPath, FileMode::Binary);
  if (!texts[at].shaped) {
    const TextShape shape = ScanTextShape(dos, file);
    // As many parts as the list has room for; a file past that ends with its last listed part.
    const int16_t room = static_cast<int16_t>(INT16_MAX - list.count);
    const int16_t parts = static_cast<int16_t>(
        std::min<size_t>(shape.partStarts.size(), static_cast<size_t>(room) + 1));
    RepeatEntry(list, index, static_cast<int16_t>(parts - 1));
    texts.insert(texts.begin() + static_cast<ptrdiff_t>(at) + 1, static_cast<size_t>(parts - 1),
                 ListedText());
    for (int16_t k = 0; k < parts; ++k) {
      ListedText& t = texts[at + static_cast<size_t>(k)];
      t.start = shape.partStarts[static_cast<size_t>(k)];
      t.end = k + 1 < static_cast<int16_t>(shape.partStarts.size())
                  ? shape.partStarts[static_cast<size_t>(k) + 1]
                  : shape.textEnd;
      t.utf8 = shape.utf8;
      t.shaped = true;
    }
    if (parts == 1) texts[at].end = -1;  // the file itself, read where it lies
    if (p.startAtLastPart) {
      dos.Close(file);
      p.startAtLastPart = false;
      return OpenListedFile(p, list, static_cast<int16_t>(index + parts - 1), shown);
    }
  }
  p.startAtLastPart = false;
  p.view.documentCount = list.count;
  p.documentPath = FileAt(list, index, shown);
  const ListedText text = texts[at];
  p.utf8Text = text.utf8;
  p.documentDate.clear();
  if (const uint32_t stamp = dos.FileTime(file)) DateText(stamp, p.documentDate);
  p.documentFile = file;
  if (text.end >= 0) {
    // A part: its bytes as a file of their own, so that its positions start at 1. The file
    // stays open, so that a copy cannot be written over it.
    std::string bytes(static_cast<size_t>(text.end - text.start), '\0');
    for (size_t done = 0; done < bytes.size();) {
      const int32_t want = static_cast<int32_t>(std::min<size_t>(bytes.size() - done, kScanBytes));
      const int32_t got = dos.ReadAtLong(file, text.start + static_cast<int64_t>(done) + 1,
                                         bytes.data() + done, want);
      if (got <= 0) {
        bytes.resize(done);
        break;
      }
      done += static_cast<size_t>(got);
    }
    p.documentFile = dos.OpenMemoryFile(std::move(bytes));
  }
  ReadText(p);
  return index;
}

}  // namespace kivo
