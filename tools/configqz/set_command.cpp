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

constexpr const char* kSetHelp =
    "Usage: configqz set FILE [--name N] [--title T] [--date D] [--defaults OPTS]\n"
    "                    [--allow-stray-markers]\n"
    "Rewrites configuration slots of the KIVO executable FILE in place: each field\n"
    "keeps its width (name 8, title 30, date 14, defaults 20 characters) and is padded\n"
    "with blanks. Only the load image is searched, never the attached document.\n"
    "FILE is replaced by a new file with the same mode.\n";

int RunSet(const std::vector<std::string>& words, std::ostream& out, std::ostream&) {
  static const std::vector<OptionRule> kSetOptions = {{"--title", "", true},
                                                      {"--date", "", true},
                                                      {"--name", "", true},
                                                      {"--defaults", "", true},
                                                      {"--allow-stray-markers", "", false}};
  const Arguments args = ParseArguments("set", words, kSetOptions);
  if (AnswerHelpOrVersion(args, kSetHelp, out)) return 0;
  if (args.operands.size() != 1) {
    Refuse(std::string("set: ") +
           (args.operands.empty() ? "no FILE given" : "more than one FILE given") +
           " (see --help)");
  }
  const SlotValues fields = SlotFieldsFromOptions(args);
  if (std::none_of(fields.begin(), fields.end(), [](const auto& f) { return f.has_value(); })) {
    Refuse("set: nothing to set (give --name, --title, --date or --defaults)");
  }
  const std::string& path = args.operands[0];
  const std::string target = ResolvedPath(path);
  Executable exe = LoadExecutable(target);
  exe.path = path;
  std::string image(exe.Image());
  const auto offsets = LocateSlots(image, path, args.Has("--allow-stray-markers"));
  WriteSlots(image, offsets, fields);
  const std::string bytes = image + exe.bytes.substr(image.size());
  ReplaceFile(target, bytes, FileMode(target));
  return 0;
}

}  // namespace configqz
