// Command-line words of one configqz command: options ("--title T", "--title=T", "-o OUT"),
// flags ("--keep-tabs") and operands; "--" ends the options.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace configqz {

struct OptionRule {
  std::string_view name;   // "--title"
  std::string_view alias;  // "-o", or empty
  bool takesValue;
};

struct Arguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> values;  // by option name
  bool help = false;
  bool version = false;

  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
  std::optional<std::string> Value(std::string_view name) const;
};

// Refuses, naming the command, an unknown option, a missing value or an option given twice.
// --help, -h and --version are understood by every command.
Arguments ParseArguments(std::string_view command, const std::vector<std::string>& words,
                         const std::vector<OptionRule>& rules);

// Writes the usage text for --help or the version line for --version; true when it did, and
// the command then ends with status 0.
bool AnswerHelpOrVersion(const Arguments& args, std::string_view usage, std::ostream& out);

}  // namespace configqz
