// Any bytes as a terminal's compiled terminfo entry, which the viewer reads from places the
// user controls ($TERMINFO, ~/.terminfo): the entry is loaded, every capability the viewer
// asks for is read, and the parametrised ones are expanded; the same bytes are then expanded
// as one capability of their own. Any outcome but a crash, a hang, a read out of bounds or
// an arithmetic overflow is fine.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/host/host_terminfo.h"

namespace {

// One directory for the whole run, holding the entry k/kivo-fuzz.
const std::string& EntryPath() {
  static const std::string path = [] {
    char dir[] = "/tmp/kivo-fuzz-terminfo-XXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    setenv("TERMINFO", dir, 1);
    setenv("HOME", dir, 1);
    unsetenv("TERMINFO_DIRS");
    const std::string letter = std::string(dir) + "/k";
    mkdir(letter.c_str(), 0700);
    return letter + "/kivo-fuzz";
  }();
  return path;
}

const char* const kKeys[] = {"kcuu1", "kf1", "kf12", "kLFT5", "kNXT5", "kmous", "kcbt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(EntryPath(), std::ios::binary | std::ios::trunc) << bytes;
  kivo::TerminalCaps caps;
  if (kivo::LoadTerminalCaps("kivo-fuzz", -1, caps)) {
    for (const char* key : kKeys) kivo::KeyCap(key);
    for (const std::string* cap : {&caps.cup, &caps.csr, &caps.hpa, &caps.vpa, &caps.cuf,
                                   &caps.indn, &caps.setaf, &caps.setab, &caps.ech})
      for (int first : {0, 7, 255}) kivo::ExpandCap(*cap, first, first + 1);
  }
  for (int first : {0, 1, -1, 2147483647}) kivo::ExpandCap(bytes, first, 3);
  return 0;
}
