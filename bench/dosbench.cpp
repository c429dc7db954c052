// KIVO.EXE's cost in emulated time: DOSBox at a fixed speed (cycles=fixed 3000, about a 386
// at 16 MHz), the bench's prose document attached to the DOS viewer image, and the key
// feeder's timer (KEYFEED /T) around the start and around each of 10 Down and 5 PgDn
// steps, without a mouse driver and with DOSBox's. Each time runs from the EXEC or the key
// until the viewer waits for a key again.
//   dosbench DOCUMENT.TXT [CYCLES]      CYCLES: DOSBox's cycles setting, "fixed 3000" if left out
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox_runner.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dosbench DOCUMENT.TXT [CYCLES]\n");
    return 2;
  }
  const std::string cycles = argc > 2 ? argv[2] : "fixed 3000";
  const std::string document = kivo::dostest::MakeDosDocument(ReadFile(argv[1]));
  if (document.empty()) {
    std::fprintf(stderr, "dosbench: configqz make failed on %s\n", argv[1]);
    return 1;
  }

  std::printf("KIVO.EXE in DOSBox, cycles=%s, emulated milliseconds (median)\n", cycles.c_str());
  std::printf("%-44s %10s %10s\n", "", "no mouse", "mouse");
  // A DOS command line holds 126 characters: 15 timed keys and Esc.
  constexpr int kDowns = 10, kPages = 5;
  std::vector<double> figures[3][2];  // start, Down, PgDn; without and with a mouse driver
  for (int mouse = 0; mouse < 2; ++mouse) {
    std::string feed = mouse == 0 ? "KEYFEED /N /T" : "KEYFEED /T";
    for (int i = 0; i < kDowns; ++i) feed += " T5000";
    for (int i = 0; i < kPages; ++i) feed += " T5100";
    feed += " 011B";
    kivo::dostest::Files got = kivo::dostest::RunInDosbox(
        {{"DOC.EXE", document}, {"KEYFEED.EXE", kivo::dostest::DosBuildFile("keyfeed.exe")}},
        {feed, "DOC", "KEYFEED /D"}, "svga_s3", 600, cycles);
    if (got.count("TIMEOUT") != 0 || got.count("TIMES.TXT") == 0) {
      std::fprintf(stderr, "dosbench: the DOSBox run gave no times\n");
      return 1;
    }
    // Counts of the timer chip, 1,193,182 a second.
    std::istringstream lines(got["TIMES.TXT"]);
    for (std::string what, counts; lines >> what >> counts;)
      figures[what == "start"  ? 0
              : what == "5000" ? 1
                               : 2][mouse]
          .push_back(std::stod(counts) / 1193.182);
  }
  const char* names[3] = {"first screen (EXEC to the first key wait)", "Down", "PgDn"};
  for (int f = 0; f < 3; ++f)
    std::printf("%-44s %10.2f %10.2f\n", names[f], Median(figures[f][0]), Median(figures[f][1]));
  return 0;
}
