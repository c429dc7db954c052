// configqz make: a copy of the viewer image without its tail, the slots rewritten, then the
// logo block and the document block. Everything is checked before one byte is written.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ostream>

#include "configqz/arguments.h"
#include "configqz/commands.h"
#include "configqz/document_block.h"
#include "configqz/executable.h"
#include "configqz/failure.h"
#include "configqz/file_io.h"
#include "configqz/input_stream.h"
#include "configqz/logo_block.h"
#include "configqz/slot_values.h"
#include "configqz/text_codec.h"
#include "configqz/viewer_images.h"

namespace configqz {

namespace {

// Runs the make command in order of cost: arguments first, then the output path, slot values, logo
// and viewer, and the text last. Slot values come from options or are derived from file names and
// dates, and are written into an in-memory copy of the viewer. That copy, the logo block and
// either the document or a no-document mark then go to ReplaceFile as a list of views. Nothing
// touches the output before that call, so a new check belongs ahead of it.
constexpr const char* kMakeHelp =
    "Usage: configqz make TEXT -o OUTPUT [OPTIONS]\n"
    "       configqz make --file-viewer -o OUTPUT [OPTIONS]\n"
    "Attaches the text file TEXT (- for standard input) to a copy of the KIVO viewer and\n"
    "writes the executable OUTPUT (mode 0755), which shows TEXT when it runs. UTF-8\n"
    "characters without a glyph in code page 437 are written as their nearest text\n"
    "(\"-\" for a typographic hyphen, \"EUR\" for the euro sign, \"?\" when there is none)\n"
    "and counted on standard error. With --file-viewer, OUTPUT carries no document and\n"
    "shows the files named on its command line instead.\n"
    "\n"
    "  -o, --output OUTPUT    the executable to write (required): a new file or a regular\n"
    "                         file, which is replaced; anything else is refused\n"
    "  --title T              title on the status line, at most 30 characters\n"
    "                         (default: the name of TEXT, or of OUTPUT for -)\n"
    "  --date D               date text, at most 14 characters\n"
    "                         (default: TEXT's modification time, or now for -;\n"
    "                         MM/DD/YY HH:MM)\n"
    "  --name N               program name, at most 8 characters\n"
    "                         (default: OUTPUT's name in capitals, without extension)\n"
    "  --defaults OPTS        default options, at most 20 characters\n"
    "                         (default: \"/-MONO /PLPT1: . ***\", for a file viewer\n"
    "                         \"/-MONO /PLPT1: ***\")\n"
    "  --logo FILE            logo block or logo picture (default: no logo)\n"
    "  --image KIND           the viewer image to copy: portable (default; static, runs\n"
    "                         on any x86-64 Linux) or shared (smaller; needs a C library\n"
    "                         as new as this machine's); found beside configqz, else in\n"
    "                         the installed lib/kivo folder\n"
    "  --viewer PATH          the viewer to copy instead of an image (any KIVO viewer)\n"
    "  --dos                  make a document for DOS: the viewer is the DOS viewer\n"
    "                         (default: KIVO.EXE, found as kivo is)\n"
    "  --encoding E           auto (default), utf-8 or cp437; auto reads a text that is\n"
    "                         UTF-8 but for a few stray bytes as UTF-8 (each stray byte\n"
    "                         written as ? and reported), any other as cp437\n"
    "  --strict               refuse, naming each one, UTF-8 characters without a glyph\n"
    "                         and bytes that are not UTF-8\n"
    "  --binary               take input that does not look like text (NUL bytes, runs of\n"
    "                         control bytes, a compressed file or a program)\n"
    "  --keep-tabs            keep tab characters instead of expanding them to 8 columns\n"
    "  --allow-stray-markers  accept an opening marker that also occurs outside its slot\n"
    "                         when exactly one occurrence begins a whole slot\n"
    "  --file-viewer          make a file viewer: no TEXT, no document\n"
    "\n"
    "Refused, with status 1 and nothing written: a text of more than 16000 lines or with a\n"
    "line over 32767 characters (reading stops there), input that is not text (without\n"
    "--binary), and an OUTPUT that is a device, FIFO, socket, directory, read-only file or\n"
    "one of the input files.\n";

// The entries marked true are those the help text shows with a value, the others plain switches. A
// new option needs an entry here and a line in kMakeHelp.
const std::vector<OptionRule> kMakeOptions = {
    {"--output", "-o", true},   {"--title", "", true},
    {"--date", "", true},       {"--name", "", true},
    {"--defaults", "", true},   {"--logo", "", true},
    {"--viewer", "", true},     {"--encoding", "", true},
    {"--keep-tabs", "", false}, {"--allow-stray-markers", "", false},
    {"--strict", "", false},    {"--dos", "", false},
    {"--binary", "", false},
    {"--image", "", true},      {"--file-viewer", "", false},
};

// Exactly 20 characters, all the room the help text gives --defaults, so nothing can be added to
// it.
constexpr const char* kDefaultOptions = "/-MONO /PLPT1: . ***";
// Without ".", /? shows the usage text that describes a viewer of files.
constexpr const char* kFileViewerOptions = "/-MONO /PLPT1: ***";

// Far above any logo block (at most 4,596 bytes) or picture; the file may be a pipe.
constexpr int64_t kMaxLogoFile = 1 << 20;

// A value derived from a file name: converted, then cut to the field.
// Unless strict, a character without a glyph becomes its nearest text, as in the document.
std::string DerivedField(SlotId id, const std::string& value, const std::string& option,
                         bool strict) {
  // The id is used directly as an index, so the table must stay in SlotId order.
  const SlotFormat& format = SlotFormats()[static_cast<size_t>(id)];
  std::string bytes = strict
                          ? ValueToCp437(value, std::string(format.key) +
                                                    " taken from a file name (give " + option + ")")
                          : NearestCp437(value);
  if (id == kNameSlot) {  // the name in capitals, letters from transliterations too
    for (char& c : bytes) {
      // Only ASCII letters are changed; code page 437 bytes from 0x80 up pass through, whatever
      // the locale.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  // The cut comes after conversion because the width counts converted bytes, and one character may
  // become several, as the euro sign becomes "EUR". In a field of 8, README-FIRST is kept as
  // README-F.
  if (bytes.size() > format.fieldWidth) bytes.resize(format.fieldWidth);
  return PaddedField(id, bytes);
}

// Drops the last extension only: "notes.tar.gz" gives "notes.tar". A dot in first place does not
// count as an extension, so ".profile" stays whole instead of becoming empty.
std::string DefaultName(const std::string& output) {
  std::string base = BaseName(output);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

// IsSameFile compares device and inode, so a link or another spelling of the path is caught too.
// It answers false for an output that does not exist yet and for an input that cannot be looked
// up; the latter is left to fail when it is read.
void RefuseSameFile(const OutputTarget& target, const std::string& output, const std::string& input,
                    const char* what) {
  if (IsSameFile(target, input)) {
    Refuse("make: the output " + output + " is the " + what + " " + input +
           "; it would be replaced");
  }
}

}  // namespace

// Returns 0 after writing the file or answering help, and 1 when the text had problems; the other
// failures found here go through Refuse. out serves only the help and version answer, while notes
// about the result go to err.
int RunMake(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const Arguments args = ParseArguments("make", words, kMakeOptions);
  // Help is answered before the operands are checked, so --help works without a TEXT or an output.
  if (AnswerHelpOrVersion(args, kMakeHelp, out)) return 0;
  const bool fileViewer = args.Has("--file-viewer");
  if (fileViewer && !args.operands.empty()) {
    Refuse("make: a file viewer carries no TEXT (" + args.operands[0] + "); see --help");
  }
  if (!fileViewer && args.operands.size() != 1) {
    Refuse(std::string("make: ") +
           (args.operands.empty() ? "no TEXT file given" : "more than one TEXT file given") +
           " (see --help)");
  }
  const auto output = args.Value("--output");
  if (!output || output->empty()) Refuse("make: no output given (-o OUTPUT)");
  // A file viewer is named after its output where a document is named after its text.
  const std::string textPath = fileViewer ? std::string("-") : args.operands[0];
  // Also true for a file viewer, which thereby takes its title from OUTPUT and the current time as
  // its date. Standard input is still not read in that case, since the function returns before the
  // text is opened.
  const bool fromInput = textPath == "-";
  TextOptions textOptions;
  textOptions.label = fromInput ? "standard input" : textPath;
  textOptions.keepTabs = args.Has("--keep-tabs");
  textOptions.strict = args.Has("--strict");
  textOptions.binary = args.Has("--binary");
  if (const auto name = args.Value("--encoding")) {
    const auto encoding = ParseEncoding(*name);
    if (!encoding) Refuse("make: --encoding must be auto, utf-8 or cp437, not " + *name);
    textOptions.encoding = *encoding;
  }
  const bool dos = args.Has("--dos");
  const auto imageKind = args.Value("--image");
  if (imageKind && *imageKind != "portable" && *imageKind != "shared")
    Refuse("make: --image must be portable or shared, not " + *imageKind);
  // --dos together with --viewer is allowed: the given path wins, and its kind is checked once it
  // is loaded.
  if (imageKind && (dos || args.Has("--viewer")))
    Refuse(std::string("make: --image and ") + (dos ? "--dos" : "--viewer") +
           " both name the viewer; give one");
  const auto givenViewer = args.Value("--viewer");
  // With no --image the optional is empty and compares unequal to "shared", which makes portable
  // the default. The choice matters only without --viewer.
  const ViewerImage& lookedFor = dos                      ? kDosViewer
                             : imageKind == "shared" ? kSharedViewer
                                                     : kPortableViewer;
  const std::string viewerPath = givenViewer ? *givenViewer : FindViewerImage(lookedFor, "make");
  const auto logoPath = args.Value("--logo");

  // What is written is checked first: nothing is read for an output that must not be written.
  const OutputTarget target = CheckOutputTarget("make", *output, false);
  if (!fromInput) RefuseSameFile(target, *output, textPath, "text file");
  // Standard input has no path to compare, so its descriptor is used. This catches "make - -o
  // notes.txt" with input redirected from notes.txt, which would replace the text being read.
  if (fromInput && IsOpenFile(target, STDIN_FILENO)) {
    Refuse("make: the output " + *output + " is standard input; it would be replaced");
  }
  RefuseSameFile(target, *output, viewerPath, "viewer");
  if (logoPath) RefuseSameFile(target, *output, *logoPath, "logo file");
  if (fileViewer && args.Has("--encoding")) Refuse("make: a file viewer has no TEXT to encode");

  // Slot values, the logo and the viewer next: a refusal costs no reading of a large text.
  SlotReplacements slotReplacements;
  // Fields the options leave unset are filled in below. Replacements made in option values are
  // collected in slotReplacements and reported after the write; DerivedField does not add to them.
  SlotValues fields = SlotFieldsFromOptions(args, textOptions.strict, slotReplacements);
  if (!fields[kNameSlot])
    fields[kNameSlot] = DerivedField(kNameSlot, DefaultName(*output), "--name", textOptions.strict);
  if (!fields[kTitleSlot]) {
    fields[kTitleSlot] = DerivedField(kTitleSlot, BaseName(fromInput ? *output : textPath),
                                      "--title", textOptions.strict);
  }
  if (!fields[kDateSlot]) {
    fields[kDateSlot] =
        PaddedField(kDateSlot, fromInput ? CurrentDate() : ModificationDate(textPath));
  }
  if (!fields[kDefaultsSlot]) {
    fields[kDefaultsSlot] =
        PaddedField(kDefaultsSlot, fileViewer ? kFileViewerOptions : kDefaultOptions);
  }

  Logo logo;
  if (logoPath)
    logo = ReadLogoFile(ReadWholeFile(*logoPath, kMaxLogoFile, "a logo file", true), *logoPath);
  const Executable viewer = LoadExecutable(viewerPath);
  // Needed because --viewer can name any executable, so --dos alone does not settle the kind.
  if (dos && viewer.image.kind != kivo::ImageKind::Mz) {
    Refuse("make: --dos needs a DOS viewer (an MZ executable); " + viewerPath + " is " +
           KindName(viewer.image.kind));
  }
  // The slots are rewritten in this copy; the loaded viewer stays as it was read.
  std::string image(viewer.Image());
  const auto offsets = LocateSlots(image, viewerPath, args.Has("--allow-stray-markers"));
  WriteSlots(image, offsets, fields);
  // Built even without --logo: the empty Logo gives a 6-byte block, so what follows the image has
  // the same order in every output.
  const std::string logoBlock = BuildLogoBlock(logo);

  if (fileViewer) {
    std::string mark;
    // This single number stands where the document block would begin.
    kivo::AppendInt32LE(mark, kivo::kNoDocumentBlockLength);
    ReplaceFile(target, std::vector<std::string_view>{image, logoBlock, mark}, 0755);
    ReportSlotReplacements(slotReplacements, "make", err);
    return 0;
  }

  // The text last, read once: it stops at the first limit, the room the tail has included.
  const int64_t tableBytes = 10 + 4 * (int64_t{kMaxLines} + 1);
  // The line count is not known until the text is read, so room is set aside for the largest
  // table: with the 16000 lines the help text names, 10 + 4 x 16001 = 64014 bytes. Subtracting it,
  // the image and the logo block from INT32_MAX keeps their sum with the text in 32-bit range.
  textOptions.maxTextBytes = std::min<int64_t>(
      kMaxTextBytes,
      INT32_MAX - static_cast<int64_t>(image.size() + logoBlock.size()) - tableBytes);
  // Must stay declared before stream, which reads through this object's descriptor without owning
  // it.
  const TextInputFile input(textPath);
  InputStream stream = input.Stream();
  const ConvertedText converted = ReadDocumentText(stream, textOptions);
  // All collected problems are printed before giving up, so one run shows them together; an
  // existing output keeps its content.
  if (!converted.problems.empty()) {
    for (const std::string& problem : converted.problems) err << "configqz: " << problem << "\n";
    err << "configqz: make: " << output->c_str() << " not written\n";
    return 1;
  }

  const std::string header = DocumentBlockHeader(converted.lines);
  // The pieces are views into image, logoBlock, header and converted.lines, so none of these may
  // change or go away before ReplaceFile returns. The text is not copied a second time.
  std::vector<std::string_view> pieces = {image, logoBlock, header};
  pieces.reserve(3 + 2 * converted.lines.size());
  for (const std::string& line : converted.lines) {
    pieces.push_back(line);
    pieces.push_back("\r\n");
  }
  ReplaceFile(target, pieces, 0755);
  // Reported only after ReplaceFile has returned, so the notes describe a file that was written.
  ReportReading(converted, "make", textOptions.label, err);
  ReportSlotReplacements(slotReplacements, "make", err);
  return 0;
}

}  // namespace configqz
