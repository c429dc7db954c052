// configqz's one way of refusing: a Refusal carries the one-line message that main prints
// after "configqz: " before it exits with status 1. Nothing is written once one is raised.
#pragma once

#include <stdexcept>
#include <string>

namespace configqz {

class Refusal : public std::runtime_error {
 public:
  explicit Refusal(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void Refuse(const std::string& message) {
  throw Refusal(message);
}

}  // namespace configqz
