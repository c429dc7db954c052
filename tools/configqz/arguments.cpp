// The option reader shared by configqz's commands. It knows nothing of what options mean;
// each command lists the ones it takes.
#include "configqz/arguments.h"

#include "configqz/commands.h"
#include "configqz/failure.h"

namespace configqz {

// Splits a command's words into operands, option values and the help and version flags, and
// refuses words that break the command's rules. ParseArguments stores each option under its rule's
// main name, so Value must be asked for that name, not the alias. A missing option gives nullopt,
// while a given option without a value gives an empty string.
std::optional<std::string> Arguments::Value(std::string_view name) const {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

Arguments ParseArguments(std::string_view command, const std::vector<std::string>& words,
                         const std::vector<OptionRule>& rules) {
  Arguments args;
  const std::string who = command.empty() ? std::string() : std::string(command) + ": ";
  bool optionsEnded = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" and an empty word are operands, as is every word after "--".
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      args.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      // Reading goes on after the flag, so a later unknown option is still refused.
      args.help = true;
      continue;
    }
    if (word == "--version") {
      args.version = true;
      continue;
    }
    std::string name = word;
    std::optional<std::string> inlineValue;
    // Only the long form splits, and at the first "=": --a=b=c gives --a the value b=c.
    if (const size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = word.substr(0, eq);
      inlineValue = word.substr(eq + 1);
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& s : rules) {
      if (name == s.name || (!s.alias.empty() && name == s.alias)) rule = &s;
    }
    // Refuse must not return, because rule is dereferenced next.
    if (rule == nullptr) Refuse(who + "unknown option " + name + " (see --help)");
    const std::string key(rule->name);
    // The shared key also catches an option given once by name and once by alias.
    if (args.values.count(key) != 0) Refuse(who + key + " given twice");
    if (!rule->takesValue) {
      if (inlineValue) Refuse(who + key + " takes no value");
      args.values[key] = "";
      continue;
    }
    if (inlineValue) {
      args.values[key] = *inlineValue;
    } else if (i + 1 < words.size()) {
      // The next word is taken whatever it looks like, even "--" or another option, and the
      // increment keeps it from being read again.
      args.values[key] = words[++i];
    } else {
      Refuse(who + key + " needs a value");
    }
  }
  return args;
}

// Help wins when both flags are set; true means that an answer was written.
bool AnswerHelpOrVersion(const Arguments& args, std::string_view usage, std::ostream& out) {
  if (args.help) {
    out << usage;
    return true;
  }
  if (args.version) {
    out << kVersionLine << "\n";
    return true;
  }
  return false;
}

}  // namespace configqz
