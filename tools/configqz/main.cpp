// configqz's entry: hands the arguments to the command line reader.
#include <iostream>
#include <string>
#include <vector>

#include "configqz/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const int status = configqz::Run(words, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "configqz: cannot write to standard output\n";
    return 1;
  }
  return status;
}
