// A scratch directory for one test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace kivo {

class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/kivo-test-XXXXXX";
    if (mkdtemp(name) != nullptr) {
      path_ = name;
    } else {
      // Writes then fail, and nothing outside is touched on the way out.
      ADD_FAILURE() << "no scratch directory could be made in /tmp";
      path_ = "/nonexistent-kivo-scratch";
      made_ = false;
    }
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  // Writes the file name with bytes and the permissions mode; returns its path.
  std::string Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    chmod(p.c_str(), mode);
    return p;
  }
  // The bytes of the file name, or "<missing>" when there is none.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Every entry, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(path_, ignored))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
  bool made_ = true;
};

}  // namespace kivo
