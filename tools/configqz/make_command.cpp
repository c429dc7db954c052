// configqz make: a copy of the viewer image without its tail, the slots rewritten, then the
// logo block and the document block. Everything is checked before one byte is written.
#include <ostream>

#include "configqz/arguments.h"
#include "configqz/commands.h"
#include "configqz/document_block.h"
#include "configqz/executable.h"
#include "configqz/failure.h"
#include "configqz/file_io.h"
#include "configqz/logo_block.h"
#include "configqz/slot_values.h"
#include "configqz/text_codec.h"

namespace configqz {

namespace {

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
    "  -o, --output OUTPUT    the executable to write (required)\n"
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
    "  --viewer PATH          the viewer to copy (default: kivo beside configqz)\n"
    "  --dos                  make a document for DOS: the viewer is the DOS viewer\n"
    "                         (default: KIVO.EXE beside configqz)\n"
    "  --encoding E           auto (default), utf-8 or cp437\n"
    "  --strict               refuse, naming each one, UTF-8 characters without a glyph\n"
    "  --keep-tabs            keep tab characters instead of expanding them to 8 columns\n"
    "  --allow-stray-markers  accept an opening marker that also occurs outside its slot\n"
    "                         when exactly one occurrence begins a whole slot\n"
    "  --file-viewer          make a file viewer: no TEXT, no document\n";

const std::vector<OptionRule> kMakeOptions = {
    {"--output", "-o", true},     {"--title", "", true},
    {"--date", "", true},         {"--name", "", true},
    {"--defaults", "", true},     {"--logo", "", true},
    {"--viewer", "", true},       {"--encoding", "", true},
    {"--keep-tabs", "", false},   {"--allow-stray-markers", "", false},
    {"--strict", "", false},      {"--dos", "", false},
    {"--file-viewer", "", false},
};

constexpr const char* kDefaultOptions = "/-MONO /PLPT1: . ***";
// Without ".", /? shows the usage text that describes a viewer of files.
constexpr const char* kFileViewerOptions = "/-MONO /PLPT1: ***";

// A value derived from a file name: converted, then cut to the field.
// Unless strict, a character without a glyph becomes its nearest text, as in the document.
std::string DerivedField(SlotId id, const std::string& value, const std::string& option,
                         bool strict) {
  const SlotFormat& format = SlotFormats()[static_cast<size_t>(id)];
  std::string bytes = strict
                          ? ValueToCp437(value, std::string(format.key) +
                                                    " taken from a file name (give " + option + ")")
                          : NearestCp437(value);
  if (id == kNameSlot) {  // the name in capitals, letters from transliterations too
    for (char& c : bytes) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (bytes.size() > format.fieldWidth) bytes.resize(format.fieldWidth);
  return PaddedField(id, bytes);
}

std::string DefaultName(const std::string& output) {
  std::string base = BaseName(output);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

void RefuseSameFile(const std::string& output, const std::string& input, const char* what) {
  if (SameFile(output, input)) {
    Refuse("make: the output " + output + " is the " + what + " " + input +
           "; it would be replaced");
  }
}

// The one report of characters that were replaced: how many, and a few with their places.
void ReportReplacements(const Replacements& r, const std::string& label, std::ostream& err) {
  if (r.count == 0) return;
  err << "configqz: make: " << label << ": replaced " << r.count
      << (r.count == 1 ? " character that has" : " characters that have")
      << " no glyph in code page 437 (--strict refuses them), for example:\n";
  for (const std::string& example : r.examples) err << "configqz:   " << example << "\n";
}

}  // namespace

int RunMake(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const Arguments args = ParseArguments("make", words, kMakeOptions);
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
  const bool fromInput = textPath == "-";
  TextOptions textOptions;
  textOptions.label = fromInput ? "standard input" : textPath;
  textOptions.keepTabs = args.Has("--keep-tabs");
  textOptions.strict = args.Has("--strict");
  if (const auto name = args.Value("--encoding")) {
    const auto encoding = ParseEncoding(*name);
    if (!encoding) Refuse("make: --encoding must be auto, utf-8 or cp437, not " + *name);
    textOptions.encoding = *encoding;
  }
  const bool dos = args.Has("--dos");
  const std::string viewerPath =
      args.Value("--viewer").value_or(ProgramDirectory() + (dos ? "/KIVO.EXE" : "/kivo"));
  const auto logoPath = args.Value("--logo");

  if (!fromInput) RefuseSameFile(*output, textPath, "text file");
  if (fileViewer && args.Has("--encoding")) Refuse("make: a file viewer has no TEXT to encode");
  RefuseSameFile(*output, viewerPath, "viewer");
  if (logoPath) RefuseSameFile(*output, *logoPath, "logo file");

  // Slot values first: a refused value costs no reading of large files.
  SlotValues fields = SlotFieldsFromOptions(args);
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

  const std::string text = fileViewer  ? std::string()
                           : fromInput ? ReadStandardInput()
                                       : ReadWholeFile(textPath);
  const ConvertedText converted = ConvertText(text, textOptions);
  if (!converted.problems.empty()) {
    for (const std::string& problem : converted.problems) err << "configqz: " << problem << "\n";
    err << "configqz: make: " << output->c_str() << " not written\n";
    return 1;
  }

  Logo logo;
  if (logoPath) logo = ReadLogoFile(ReadWholeFile(*logoPath), *logoPath);

  const Executable viewer = LoadExecutable(viewerPath);
  if (dos && viewer.image.kind != kivo::ImageKind::Mz) {
    Refuse("make: --dos needs a DOS viewer (an MZ executable); " + viewerPath + " is " +
           KindName(viewer.image.kind));
  }
  std::string image(viewer.Image());
  const auto offsets = LocateSlots(image, viewerPath, args.Has("--allow-stray-markers"));
  WriteSlots(image, offsets, fields);

  image += BuildLogoBlock(logo);
  if (fileViewer) {
    kivo::AppendInt32LE(image, kivo::kNoDocumentBlockLength);
  } else {
    image += BuildDocumentBlock(converted.lines);
  }
  ReplaceFile(*output, image, 0755);
  ReportReplacements(converted.replaced, textOptions.label, err);
  return 0;
}

}  // namespace configqz
