// What a viewer image needs from the machine it runs on, read from its headers: for an ELF
// image the program interpreter, the shared libraries it names, the newest C library version
// it asks for and the oldest kernel its C library accepts; for an MZ image, DOS.
#pragma once

#include <string>
#include <vector>

#include "configqz/executable.h"

namespace configqz {

struct ImageNeeds {
  bool dos = false;                    // an MZ program
  std::string machine;                 // "x86-64", "i386", ... or the ELF machine number
  std::string interpreter;             // the program interpreter (PT_INTERP), empty: none
  std::vector<std::string> libraries;  // DT_NEEDED, in order
  std::string newestGlibc;             // "2.34" of the newest GLIBC_x.y asked for; empty: none
  std::string oldestKernel;            // "3.2.0" from the GNU ABI note; empty: none
  // No interpreter and no shared library: the image runs on its own.
  bool Portable() const { return !dos && interpreter.empty() && libraries.empty(); }
};

// Reads what exe's headers say; parts that cannot be read are left empty.
ImageNeeds ReadImageNeeds(const Executable& exe);

// One line for configqz info: "portable: ..." or "shared: needs ...", or the DOS one.
std::string DescribeImageNeeds(const ImageNeeds& needs);

}  // namespace configqz
