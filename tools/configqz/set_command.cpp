// configqz set: slots rewritten in place at their markers, lengths unchanged. Only the load
// image is searched, so a document that quotes a marker is never touched.
#include <algorithm>
#include <ostream>

#include "configqz/arguments.h"
#include "configqz/commands.h"
#include "configqz/executable.h"
#include "configqz/failure.h"
#include "configqz/file_io.h"
#include "configqz/slot_values.h"

namespace configqz {

// Turns the options into padded fields, loads the executable, locates its slots, patches a copy of
// the load image and replaces the file with that copy followed by the bytes after it. The checks
// of values, target and slots come before ReplaceFile, so a refusal by one of them leaves the file
// as it was. Replaced characters are reported last, once the new file is in place.
constexpr const char* kSetHelp =
    "Usage: configqz set FILE [--name N] [--title T] [--date D] [--defaults OPTS]\n"
    "                    [--strict] [--allow-stray-markers]\n"
    "Rewrites configuration slots of the KIVO executable FILE in place: each field\n"
    "keeps its width (name 8, title 30, date 14, defaults 20 characters) and is padded\n"
    "with blanks. Only the load image is searched, never the attached document.\n"
    "FILE is replaced by a new file with the same mode; a read-only FILE is refused.\n"
    "A character without a glyph in code page 437 is written as its nearest text, as\n"
    "make writes it, and reported on standard error; --strict refuses it instead.\n";

int RunSet(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  static const std::vector<OptionRule> kSetOptions = {{"--title", "", true},
                                                      {"--date", "", true},
                                                      {"--name", "", true},
                                                      {"--defaults", "", true},
                                                      {"--allow-stray-markers", "", false},
                                                      {"--strict", "", false}};
  const Arguments args = ParseArguments("set", words, kSetOptions);
  // Answered before the operand check, so that help works without a FILE.
  if (AnswerHelpOrVersion(args, kSetHelp, out)) return 0;
  if (args.operands.size() != 1) {
    Refuse(std::string("set: ") +
           (args.operands.empty() ? "no FILE given" : "more than one FILE given") +
           " (see --help)");
  }
  SlotReplacements replaced;
  // Converted before the file is loaded: a title that is too long is refused without reading FILE.
  const SlotValues fields = SlotFieldsFromOptions(args, args.Has("--strict"), replaced);
  // A field of blanks still counts as something to set; a slot is empty here when its option gave
  // no value.
  if (std::none_of(fields.begin(), fields.end(), [](const auto& f) { return f.has_value(); })) {
    Refuse("set: nothing to set (give --name, --title, --date or --defaults)");
  }
  const std::string& path = args.operands[0];
  Executable exe = LoadExecutable(path);
  const OutputTarget target = CheckOutputTarget("set", path, false);
  // WriteSlots changes this copy, while exe.bytes keeps the original and supplies the rest of the
  // file below.
  std::string image(exe.Image());
  const auto offsets = LocateSlots(image, path, args.Has("--allow-stray-markers"));
  WriteSlots(image, offsets, fields);
  // The cut relies on the image keeping its length: with an image of 1000 bytes in a file of 1500,
  // the second piece starts at byte 1000. A field of another width would repeat or lose bytes at
  // the seam.
  const std::string_view pieces[] = {image, std::string_view(exe.bytes).substr(image.size())};
  ReplaceFile(target, pieces, target.mode);
  ReportSlotReplacements(replaced, "set", err);
  return 0;
}

}  // namespace configqz
