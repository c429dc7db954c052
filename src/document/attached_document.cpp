// Loading the document block: header fields into the view state, the line-end table into
// LineTable with documentBase added, the executable left open as file 1 for the view.
#include "document/attached_document.h"

#include <algorithm>
#include <bit>
#include <string>

#include "document/tail.h"
#include "document/tail_reader.h"
#include "platform/console.h"
#include "program/slot_fields.h"

namespace kivo {

namespace {

constexpr int kDocumentBlock = 2;

// Positions are 32-bit in the file's layout; a malformed block must not overflow them.
int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

bool LoadDocumentBlock(Program& p, std::string_view titleSlot, std::string_view dateSlot) {
  Machine& m = p.machine;
  p.documentTitle = TitleFromSlot(titleSlot);
  p.documentDate = DateFromSlot(dateSlot);
  p.view.documentCount = 1;
  p.view.documentIndex = 1;

  std::string path = m.dos.GetProgramPath();
  p.documentFile = m.dos.Open(path, FileMode::Binary);
  int64_t blockStart = TailBlockOffset(m, p.documentFile, kDocumentBlock);
  std::string header = ReadExact(m, p.documentFile, blockStart, 10);
  int16_t lineCount = ReadInt16LE(header.data() + 4);
  if (lineCount < 1 || lineCount > kMaxLines) {
    PrintLines(m, "The attached document holds \1 lines; a document must hold 1 to 16000 lines.\n",
               DecimalText(lineCount));
    m.dos.SetExitCode(1);
    return false;
  }
  p.view.lineCount = lineCount;
  p.view.longestLine = ReadInt32LE(header.data() + 6);
  p.view.documentBase = Add32(static_cast<int32_t>(blockStart), 10 + 4 * lineCount + 4);

  // The table in one read straight into LineTable, each entry then set in place (its bytes
  // are read before it is written); where the table lies outside the program's memory, in a
  // few large reads.
  const int entries = lineCount + 1;
  if (int32_t* table = p.lineTable.Storage(entries)) {
    ReadExactInto(m, p.documentFile, blockStart + 10, reinterpret_cast<char*>(table), 4 * entries);
    const int32_t base = p.view.documentBase;
    if constexpr (std::endian::native == std::endian::little) {
      for (int i = 0; i < entries; ++i) table[i] = Add32(table[i], base);
    } else {
      for (int i = 0; i < entries; ++i)
        table[i] = Add32(ReadInt32LE(reinterpret_cast<const char*>(table + i)), base);
    }
    return true;
  }
  constexpr int kEntriesPerRead = 2048;
  for (int first = 0; first < entries; first += kEntriesPerRead) {
    int count = std::min(kEntriesPerRead, entries - first);
    std::string table = ReadExact(m, p.documentFile, blockStart + 10 + 4 * first, 4 * count);
    for (int i = 0; i < count; ++i)
      p.lineTable(first + i) = Add32(ReadInt32LE(table.data() + 4 * i), p.view.documentBase);
  }
  return true;
}

bool IsFileViewer(Program& p) {
  // Block 2's length, read as the document's loader reads the tail: a tail too short for it
  // ends the run where the loader would. The handle is closed with the view's files, so that
  // start-up closes nothing (a close may be where a waiting screen is shown).
  Machine& m = p.machine;
  const int handle = m.dos.Open(m.dos.GetProgramPath(), FileMode::Binary);
  const std::string length = ReadExact(m, handle, TailBlockOffset(m, handle, kDocumentBlock), 4);
  return ReadInt32LE(length.data()) == kNoDocumentBlockLength;
}

void OpenAttachedDocument(Program& p, std::string_view titleSlot, std::string_view dateSlot) {
  if (!LoadDocumentBlock(p, titleSlot, dateSlot)) {
    p.machine.dos.CloseAll();
    p.machine.runtime.EndProgram();
  }
}

}  // namespace kivo
