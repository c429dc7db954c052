// The configqz command line: picks the command, answers --help and --version, and turns a
// refusal into its "configqz: ..." line and exit status 1.
#include <string_view>

#include "configqz/commands.h"
#include "configqz/failure.h"

namespace configqz {

namespace {

// Run compares the first word with a fixed chain of names, hands the words after it to the
// matching command function and passes that function's status back unchanged. A Refusal, raised by
// Run itself or escaping from a command, ends in the handler at the bottom, so commands can give
// up at any depth. The usage text goes to out when asked for; an empty command line gets a short
// complaint on err instead.
constexpr std::string_view kUsage =
    "Usage: configqz COMMAND [ARGUMENTS]\n"
    "Builds and inspects self-displaying KIVO documents.\n"
    "\n"
    "Commands:\n"
    "  make TEXT -o OUTPUT [OPTIONS]   attach TEXT (and a logo) to a copy of the viewer\n"
    "  make --file-viewer -o OUTPUT    a copy of the viewer that shows named files\n"
    "  set FILE [SLOT OPTIONS]         rewrite configuration slots in place\n"
    "  info FILE                       show the slots and tail blocks of an executable\n"
    "  extract FILE [-o TEXT]          write the attached document back out\n"
    "\n"
    "Options:\n"
    "  -h, --help                      this text; after a command, that command's\n"
    "  --version                       the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a command refuses, with one line on standard\n"
    "error for each problem.\n"
    "\n"
    "'configqz COMMAND --help' describes one command; see also configqz(1).\n";

}  // namespace

int Run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.empty()) {
    err << "configqz: no command given (make, set, info or extract; see --help)\n";
    return 1;
  }
  const std::string& command = words[0];
  // The empty check above makes words[0] and begin() + 1 valid; a command given alone gets an
  // empty list.
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  try {
    // Only the first word is tested here: "make --help" reaches RunMake with "--help" as its
    // argument.
    if (command == "--help" || command == "-h") {
      out << kUsage;
      return 0;
    }
    if (command == "--version") {
      out << kVersionLine << "\n";
      return 0;
    }
    if (command == "make") return RunMake(rest, out, err);
    if (command == "set") return RunSet(rest, out, err);
    if (command == "info") return RunInfo(rest, out, err);
    if (command == "extract") return RunExtract(rest, out, err);
    // Control leaves through the Refusal handler below, which is why no return follows.
    Refuse("unknown command " + command + " (make, set, info or extract; see --help)");
  } catch (const Refusal& refusal) {
    err << "configqz: " << refusal.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    err << "configqz: out of memory\n";
    return 1;
  }
}

}  // namespace configqz
