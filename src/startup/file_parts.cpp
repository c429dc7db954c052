// The parts of a big file and the encoding of a named file. A scan finds the parts: line ends
// are found with memchr in reads of 256 KiB. The first screen waits only for the part shown
// (and the start of the next); the rest is scanned while the program waits for a key, so a
// 100 MB log shows at once. Each part's own table is built only when it is entered.
#include "startup/file_parts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/line_scan.h"
#include "document/named_file.h"
#include "document/utf8_text.h"
#include "startup/file_viewer.h"

namespace kivo {

namespace {

constexpr int32_t kScanBytes = 256 * 1024;
constexpr size_t kDecisionBytes = 64 * 1024;
constexpr char kCtrlZ = 26;
constexpr int64_t kIdleSliceBytes = 2 * 1024 * 1024;  // about a millisecond of scanning
constexpr size_t kTitleWidth = 29;

PartScanning* attached = nullptr;  // the one PartScanning that lives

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

// The entries the list has room for, of a file's parts found so far.
int16_t ListableParts(const PartScan& scan, int16_t listCount) {
  const size_t room = static_cast<size_t>(INT16_MAX - listCount) + static_cast<size_t>(scan.listed);
  return static_cast<int16_t>(std::min(scan.text.PartsFound(), room));
}

// FileTitle's title, with a "+" after the count while parts are still being found (the name
// cut by one more character where it must be).
void PartsTitle(std::string_view name, int16_t index, int16_t count, bool more, std::string& title) {
  FileTitle(name, index, count, title);
  if (!more) return;
  const size_t space = title.rfind(' ');
  if (title.size() == kTitleWidth && space != std::string::npos && space > 0)
    title.erase(space - 1, 1);
  title += '+';
}

// Where part k (from 0) of the scanned file ends: the next part's start, else the text's end.
int64_t PartEnd(const PartScan& scan, size_t k) {
  const std::vector<int64_t>& starts = scan.text.Shape().partStarts;
  return k + 1 < starts.size() ? starts[k + 1] : scan.text.Shape().textEnd;
}

// Puts entries for the parts found since the last listing after those listed. Once the
// text has ended and all are listed, the file's scan is over.
void ListFoundParts(Program& p, FileList& list, PartScan& scan) {
  const int16_t parts = ListableParts(scan, list.count);
  const int16_t added = static_cast<int16_t>(parts - scan.listed);
  const int16_t last = static_cast<int16_t>(scan.firstEntry + scan.listed - 1);
  std::vector<ListedText>& texts = p.listedTexts;
  RepeatEntry(list, last, added);
  texts.insert(texts.begin() + last + 1, static_cast<size_t>(added), ListedText());
  const std::vector<int64_t>& starts = scan.text.Shape().partStarts;
  for (int16_t k = scan.listed; k < parts; ++k) {
    ListedText& t = texts[static_cast<size_t>(scan.firstEntry + k)];
    t.start = starts[static_cast<size_t>(k)];
    t.utf8 = scan.text.Shape().utf8;
    t.shaped = true;
  }
  scan.listed = parts;
  if (!scan.text.Ended()) return;
  for (int16_t k = 0; k < parts; ++k)
    texts[static_cast<size_t>(scan.firstEntry + k)].end = PartEnd(scan, static_cast<size_t>(k));
  if (parts == 1) texts[static_cast<size_t>(scan.firstEntry)].end = -1;  // the file, where it lies
  scan.firstEntry = 0;
}

// Scans on until more than wanted parts are found, or to the end of the text.
void ScanFor(Dos& dos, PartScan& scan, size_t wanted) {
  while (scan.text.PartsFound() <= wanted && scan.text.Step(dos, scan.file)) {
  }
}

// Before entry index is opened: the parts found so far are listed, and the scan goes on as
// far as that entry needs. Entering a part of the file being scanned finds the part after it
// too (so that Ctrl-PgDn has somewhere to go, and the part's own end is known); entering a
// file after it, or a file not yet scanned, finishes its scan first. Returns the entry, which
// moves down the list when parts are put before it.
int16_t ScanForEntry(Program& p, FileList& list, PartScan& scan, int16_t index) {
  if (index < scan.firstEntry) {
    ListFoundParts(p, list, scan);
    return index;
  }
  const int16_t listed = scan.listed;
  const bool part = index < scan.firstEntry + listed && p.listedTexts[static_cast<size_t>(index)].shaped;
  ScanFor(p.machine.dos, scan, part ? static_cast<size_t>(index - scan.firstEntry) + 1 : SIZE_MAX);
  ListFoundParts(p, list, scan);
  return part ? index : static_cast<int16_t>(index + scan.listed - listed);
}

}  // namespace

size_t TextScan::PartsFound() const {
  // A part whose start the last read reached has no text yet that says it holds any.
  const std::vector<int64_t>& starts = shape_.partStarts;
  return ended_ || starts.back() < position_ ? starts.size() : starts.size() - 1;
}

bool TextScan::Step(Dos& dos, int file) {
  if (ended_) return false;
  chunk_.resize(static_cast<size_t>(kScanBytes));
  const int32_t got = dos.ReadAtLong(file, position_ + 1, chunk_.data(), kScanBytes);
  const char* const first = chunk_.data();
  const char* end = first + std::max(got, 0);
  bool ended = got < kScanBytes;
  if (position_ == 0) {
    const size_t decided = std::min(static_cast<size_t>(end - first), kDecisionBytes);
    const bool whole = ended && decided == static_cast<size_t>(end - first);
    shape_.utf8 = StartsAsUtf8(std::string_view(first, decided), whole);
  }
  const char* const ctrlZ = NextOf(first, end, kCtrlZ);
  if (ctrlZ != end) {
    end = ctrlZ;
    ended = true;
  }
  const char* at = first;
  if (crBefore_ && at < end && *at == '\n') {
    ++at;  // the CR LF that the last read's CR began
    if (partLines_ == 0 && shape_.partStarts.back() == position_) ++shape_.partStarts.back();
  }
  crBefore_ = false;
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
        crBefore_ = true;
      }
      nextCr = NextOf(at, end, '\r');
    } else {
      nextLf = NextOf(at, end, '\n');
    }
    if (++partLines_ == kMaxLines) {
      partLines_ = 0;
      shape_.partStarts.push_back(position_ + (at - first));
    }
  }
  position_ += end - first;
  if (!ended) return true;
  ended_ = true;
  shape_.textEnd = position_;
  // A part starts only where text follows.
  if (shape_.partStarts.size() > 1 && shape_.partStarts.back() >= shape_.textEnd)
    shape_.partStarts.pop_back();
  chunk_ = std::string();
  return false;
}

TextShape ScanTextShape(Dos& dos, int file) {
  TextScan scan;
  while (scan.Step(dos, file)) {
  }
  return scan.Shape();
}

int16_t OpenListedFile(Program& p, FileList& list, int16_t index, const char*& shown) {
  Dos& dos = p.machine.dos;
  std::vector<ListedText>& texts = p.listedTexts;
  PartScan whole;  // without a place to keep a scan, each file is scanned through
  PartScan* const kept = PartScanning::Of(p);
  PartScan& scan = kept != nullptr ? *kept : whole;
  if (texts.size() <= static_cast<size_t>(list.count)) texts.resize(static_cast<size_t>(list.count) + 1);
  if (scan.firstEntry != 0) {
    scan.file = dos.Open(scan.path, FileMode::Binary);
    index = ScanForEntry(p, list, scan, index);
    if (scan.firstEntry == 0) dos.Close(scan.file);
  }
  p.documentPath = FileAt(list, index, shown);
  const int file = dos.Open(p.documentPath, FileMode::Binary);
  if (!texts[static_cast<size_t>(index)].shaped) {
    scan = PartScan();
    scan.path = p.documentPath;
    scan.file = file;
    scan.firstEntry = index;
    texts[static_cast<size_t>(index)].shaped = true;
    scan.listed = 1;
    // --last, or nowhere to keep the scan: the whole file now.
    const bool through = p.startAtLastPart || kept == nullptr;
    ScanFor(dos, scan, through ? SIZE_MAX : 1);
    texts[static_cast<size_t>(index)].utf8 = scan.text.Shape().utf8;
    ListFoundParts(p, list, scan);
    if (p.startAtLastPart) {
      dos.Close(file);
      p.startAtLastPart = false;
      const int16_t last = static_cast<int16_t>(index + scan.listed - 1);
      return OpenListedFile(p, list, last, shown);
    }
  }
  p.startAtLastPart = false;
  if (scan.firstEntry != 0 && index >= scan.firstEntry && scan.file != file) {
    // A part of the file being scanned: the scan reads on through this entry's handle.
    dos.Close(scan.file);
    scan.file = file;
  }
  p.view.documentCount = list.count;
  p.documentPath = FileAt(list, index, shown);
  ListedText& text = texts[static_cast<size_t>(index)];
  if (scan.firstEntry != 0 && index >= scan.firstEntry)
    text.end = PartEnd(scan, static_cast<size_t>(index - scan.firstEntry));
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
  scan.shownName = shown;
  scan.shownIndex = index;
  scan.listCount = list.count;
  PartsTitle(shown, index, list.count, scan.firstEntry != 0, p.documentTitle);
  ReadText(p);
  return index;
}

PartScanning::PartScanning(Program& p) : program(p) {
  attached = this;
}

PartScanning::~PartScanning() {
  if (attached == this) attached = nullptr;
}

PartScan* PartScanning::Of(const Program& p) {
  return attached != nullptr && &attached->program == &p ? &attached->scan : nullptr;
}

bool ScanPartsWhileIdle(void* scanning) {
  Program& p = static_cast<PartScanning*>(scanning)->program;
  PartScan* scan = PartScanning::Of(p);
  // Only while a document is shown: its files (the scan's among them) are open.
  if (scan == nullptr || scan->firstEntry == 0 || scan->text.Ended() || p.documentFile == 0)
    return false;
  for (int64_t read = 0; read < kIdleSliceBytes && scan->text.Step(p.machine.dos, scan->file);)
    read += kScanBytes;
  const int16_t found = static_cast<int16_t>(ListableParts(*scan, scan->listCount) - scan->listed);
  PartsTitle(scan->shownName, scan->shownIndex, static_cast<int16_t>(scan->listCount + found),
             !scan->text.Ended(), p.documentTitle);
  return !scan->text.Ended();
}

}  // namespace kivo
