// configqz's commands. Each takes the words after its name, writes its results to out and
// its one-line complaints ("configqz: ...") to err, and returns the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace configqz {

constexpr const char* kVersionLine = "configqz 1.0.0";

// The whole tool: words are argv without the program name.
int Run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

int RunMake(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunSet(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunInfo(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunExtract(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace configqz
