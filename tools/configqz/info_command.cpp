// configqz info: what an executable carries: its slots, where its load image ends and why,
// and each tail block. Whatever cannot be read is said plainly and makes the status 1.
#include <ostream>
#include <sstream>

#include "configqz/arguments.h"
#include "configqz/commands.h"
#include "configqz/executable.h"
#include "configqz/failure.h"
#include "configqz/file_io.h"
#include "configqz/image_needs.h"
#include "configqz/slot_patch.h"
#include "configqz/text_codec.h"

namespace configqz {

namespace {

// Prints a report of label and value lines while gathering what is wrong in a separate list.
// RunInfo loads the executable, then shows its image and needs, its slots and its tail in that
// order. ShowSlots and ShowTail share the problems list and add to it instead of stopping, so one
// bad part does not hide the others. The report goes to the output stream, the problems follow on
// the error stream, and the list being empty or not decides the status.
std::string Padded(std::string label) {
  label.resize(12, ' ');
  return label;
}

// The cast to an unsigned byte keeps codes above 127 from showing as negative where char is
// signed: the bytes 01 DB give "1 219".
std::string Codes(std::string_view bytes) {
  std::string list;
  for (char c : bytes) {
    if (!list.empty()) list += ' ';
    list += std::to_string(static_cast<uint8_t>(c));
  }
  return list;
}

// Both MZ fields are little-endian 16-bit numbers: bytes 10 01 (hex) at position 4 give a
// pageCount of 16 + 256 = 272.
std::string HowFound(const Executable& exe) {
  if (exe.image.kind == kivo::ImageKind::Mz) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(exe.bytes[i]); };
    return "MZ header: pageCount " + std::to_string(byte(4) + 256 * byte(5)) + ", lastPageBytes " +
           std::to_string(byte(2) + 256 * byte(3));
  }
  return "ELF: end of the headers, sections and segments";
}

// Searches only the load image, so slot markers in an attached document are not counted.
void ShowSlots(const Executable& exe, std::ostream& out, std::vector<std::string>& problems) {
  const std::string_view image = exe.Image();
  for (int id = 0; id < kSlotCount; ++id) {
    const SlotFormat& format = SlotFormats()[static_cast<size_t>(id)];
    const SlotSearch found = FindSlot(image, format);
    out << Padded(format.key);
    const std::string slot =
        exe.path + ": the " + format.key + " slot (\"" + std::string(format.opening) + "\") ";
    // A value is read only when exactly one slot is whole, as otherwise there is no single offset
    // to read from. Two opening markers with no whole slot are shown as cut; two whole slots are
    // shown as occurring 2 times.
    if (found.count == 0 || found.wholeCount != 1) {
      const std::string what = found.count == 0 ? "is not found in the load image"
                               : found.wholeCount == 0
                                   ? "is cut: no closing marker where it should end"
                                   : "occurs whole " + std::to_string(found.wholeCount) + " times";
      out << "(" << what << ")\n";
      problems.push_back(slot + what);
      continue;
    }
    const std::string value =
        SlotValue(static_cast<SlotId>(id), SlotField(image, found.wholeOffset, format));
    out << "\"" << Cp437ToUtf8(value) << "\" at offset " << found.wholeOffset;
    // One whole slot beside a stray opening marker still has its value shown, but counts as a
    // problem and makes the status 1.
    if (found.count > 1) {
      out << " (opening marker found " << found.count << " times)";
      problems.push_back(slot + "opening marker occurs " + std::to_string(found.count) +
                         " times in the load image; it must occur exactly once");
    }
    out << "\n";
  }
}

void ShowTail(const Executable& exe, std::ostream& out, std::vector<std::string>& problems) {
  const int64_t size = static_cast<int64_t>(exe.bytes.size());
  // Cannot be negative, because LoadExecutable refuses an image that ends past the end of the
  // file.
  const int64_t tail = size - exe.image.imageLength;
  out << Padded("tail") << tail << " bytes\n";
  try {
    // Goes first because it refuses an empty or cut tail; its result also gives block 1's length,
    // which is the distance from the end of the load image to block 2.
    const int64_t documentOffset = DocumentBlockOffset(exe);
    const Logo logo = ReadLogoBlock(exe.bytes, exe.image.imageLength, exe.path);
    out << Padded("block 1") << "logo, offset " << exe.image.imageLength << ", length "
        << documentOffset - exe.image.imageLength << "\n";
    std::string glyphs;
    for (const Glyph& glyph : logo.glyphs)
      glyphs += (glyphs.empty() ? "" : " ") + std::to_string(glyph.code);
    out << Padded("  glyphs") << (glyphs.empty() ? "none" : glyphs) << "\n";
    out << Padded("  string") << (logo.string.empty() ? "empty" : Codes(logo.string)) << "\n";
    // Checked before ReadDocumentBlock, since a file viewer's block 2 is a length with no document
    // to parse.
    if (IsFileViewerMark(exe, documentOffset)) {
      out << Padded("block 2") << "no document (a file viewer), offset " << documentOffset
          << ", length " << kivo::kNoDocumentBlockLength << "\n";
      return;
    }
    const DocumentBlock doc = ReadDocumentBlock(exe.bytes, documentOffset, exe.path);
    out << Padded("block 2") << "document, offset " << doc.offset << ", length " << doc.blockLength
        << "\n";
    out << Padded("  lineCount") << doc.lineCount << "\n";
    out << Padded("  longest") << doc.longestLine << " (longestLine)\n";
    out << Padded("  text") << doc.textLength << " bytes at offset " << doc.textOffset << "\n";
    // The last entry is the position of the last byte in use, hence the 1 added: an entry of 99
    // means 100 bytes used, and a textLength of 128 leaves 28 to report.
    const int64_t used = doc.entries.back() + 1;
    if (used < doc.textLength) {
      out << Padded("  after") << doc.textLength - used
          << " bytes behind the last line belong to no line\n";
    }
  } catch (const Refusal& refusal) {
    // The lines already printed stay, and the refusal's message joins the other problems instead
    // of ending the command.
    problems.push_back(refusal.what());
  }
}

}  // namespace

constexpr const char* kInfoHelp =
    "Usage: configqz info FILE\n"
    "Shows the configuration slots of the KIVO executable FILE (MZ or ELF), where its\n"
    "load image ends and how that was found, which viewer image it carries and what that\n"
    "needs to run, and each tail block with its offset and\n"
    "length: the logo's glyph codes and string, the document's lineCount and\n"
    "longestLine, or that a file viewer carries none. Exits with status 1 and says what\n"
    "is wrong when FILE is not one.\n";

int RunInfo(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const Arguments args = ParseArguments("info", words, {});
  if (AnswerHelpOrVersion(args, kInfoHelp, out)) return 0;
  if (args.operands.size() != 1) Refuse("info: give exactly one FILE (see --help)");
  // A refusal here is not caught, so a file that is no executable gets no report at all, only the
  // message.
  const Executable exe = LoadExecutable(args.operands[0]);
  std::vector<std::string> problems;
  out << Padded("file") << exe.path << ", " << exe.bytes.size() << " bytes\n";
  out << Padded("image") << exe.image.imageLength << " bytes (" << HowFound(exe) << ")\n";
  out << Padded("viewer") << DescribeImageNeeds(ReadImageNeeds(exe)) << "\n";
  ShowSlots(exe, out, problems);
  ShowTail(exe, out, problems);
  for (const std::string& problem : problems) err << "configqz: " << problem << "\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace configqz
