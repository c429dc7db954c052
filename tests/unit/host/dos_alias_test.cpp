// DOS names of host directories against the first way they were assigned, kept here as the
// reference: every listing below must get the same names from the linear assignment, from
// the few names that bear on one name, and from a real directory read by lookups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/host/host_paths.h"
#include "support/scratch_dir.h"

namespace kivo {
namespace {

// The reference: each alias tries basis~1, basis~2, ... until one is free.
std::vector<DirectoryEntry> ReferenceDosNames(std::vector<std::string> hostNames) {
  auto refused = [](char c) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return !plain && std::string_view("!#$%&'()-@^_`{}~").find(c) == std::string_view::npos;
  };
  auto aliasPart = [&](std::string_view s) {
    std::string out;
    for (char c : s) {
      if (c == ' ' || c == '.') continue;
      char u = UpperAsciiChar(c);
      out += refused(u) ? '_' : u;
    }
    return out;
  };
  std::sort(hostNames.begin(), hostNames.end());
  std::set<std::string> used;
  std::map<std::string, int> sharing;
  for (const std::string& name : hostNames)
    if (IsValid83(name)) ++sharing[UpperAscii(name)];
  std::vector<std::string> dosNames(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!IsValid83(hostNames[i])) continue;
    std::string upper = UpperAscii(hostNames[i]);
    if (sharing[upper] != 1) continue;
    dosNames[i] = upper;
    used.insert(upper);
  }
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!dosNames[i].empty()) continue;
    const std::string& name = hostNames[i];
    size_t start = name.find_first_not_of('.');
    std::string_view trimmed =
        start == std::string::npos ? std::string_view() : std::string_view(name).substr(start);
    size_t dot = trimmed.rfind('.');
    std::string base = aliasPart(trimmed.substr(0, dot));
    std::string extension =
        dot == std::string_view::npos ? "" : aliasPart(trimmed.substr(dot + 1)).substr(0, 3);
    if (base.empty()) base = "_";
    for (int n = 1; n < 1000000; ++n) {
      std::string tail = "~" + std::to_string(n);
      std::string alias = base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
      if (!extension.empty()) alias += "." + extension;
      if (used.insert(alias).second) {
        dosNames[i] = alias;
        break;
      }
    }
  }
  std::vector<DirectoryEntry> entries;
  for (size_t i = 0; i < hostNames.size(); ++i)
    entries.push_back(DirectoryEntry{hostNames[i], dosNames[i]});
  return entries;
}

// Names as folders hold them: camera and screenshot series that share long prefixes (more
// than 9 and 99 aliases of one basis), numbered copies, names that differ by case only,
// valid 8.3 names (some holding "~n", some an alias's very spelling), leading dots, several
// dots, spaces, refused characters and UTF-8.
class NameMaker {
 public:
  explicit NameMaker(unsigned seed) : rng_(seed) {}

  std::vector<std::string> Listing(int count) {
    std::set<std::string> names;
    while (static_cast<int>(names.size()) < count) names.insert(Name());
    return std::vector<std::string>(names.begin(), names.end());
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::string Number(int digits) {
    std::string s;
    for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + Pick(0, 9));
    return s;
  }
  std::string Word() {
    static const char* const kWords[] = {"report",     "Notes",  "invoice", "README", "Makefile",
                                         "photo",      "a",      "x",       "data",   "résumé",
                                         "My Project", "backup", "setup",   "IMG",    "draft"};
    return kWords[Pick(0, 14)];
  }
  std::string Extension() {
    static const char* const kExtensions[] = {"",    ".txt", ".TXT", ".pdf",  ".jpg",  ".tar.gz",
                                              ".md", ".c",   ".htm", ".html", ".docx", "."};
    return kExtensions[Pick(0, 11)];
  }
  std::string Name() {
    switch (Pick(0, 11)) {
      case 0:
      case 1:
        return "IMG_2024" + Number(4) + "_" + Number(6) + ".jpg";
      case 2:
        return "Screenshot 2024-0" + Number(1) + "-1" + Number(1) + " at " + Number(2) + "." +
               Number(2) + ".png";
      case 3:
        return Word() + " (" + std::to_string(Pick(1, 40)) + ")" + Extension();
      case 4: {
        std::string w = Word() + Extension();
        for (char& c : w)
          if (Pick(0, 2) == 0) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        return w;
      }
      case 5:
        return Word().substr(0, 6) + "~" + std::to_string(Pick(1, 12)) + Extension();
      case 6:
        return "." + Word() + (Pick(0, 1) ? "rc" : "");
      case 7:
        return Word() + "." + Word() + Extension();
      case 8:
        return Word() + "+" + Number(1) + "=[" + Number(2) + "]" + Extension();
      case 9:
        return Number(Pick(1, 8)) + Extension();
      case 10:
        return "document" + std::to_string(Pick(1, 150)) + ".docx";
      default:
        return Word() + "_" + Number(Pick(1, 3)) + Extension();
    }
  }
  std::mt19937 rng_;
};

std::vector<std::vector<std::string>> Listings() {
  NameMaker maker(20240601);
  std::vector<std::vector<std::string>> listings;
  for (int count : {3, 12, 40, 150, 400, 1200, 2500}) listings.push_back(maker.Listing(count));
  // Pairs and series that must interleave their numbers.
  listings.push_back({"NOTES.TXT", "Notes.txt", "notes.txt", "NOTES~1.TXT", "notes~2.txt"});
  listings.push_back({"IMG_20~1.JPG", "img_2024.jpg", "IMG_2024.JPG", "IMG_20240101.jpg"});
  return listings;
}

TEST(DosAliases, LinearAssignmentGivesTheReferenceNames) {
  size_t names = 0, aliases = 0, wide = 0;
  for (const std::vector<std::string>& listing : Listings()) {
    std::vector<DirectoryEntry> want = ReferenceDosNames(listing);
    std::vector<std::string> shuffled(listing.rbegin(), listing.rend());
    std::vector<DirectoryEntry> got = AssignDosNames(shuffled);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(got[i].hostName, want[i].hostName);
      ASSERT_EQ(got[i].dosName, want[i].dosName) << want[i].hostName;
      aliases += want[i].dosName.find('~') != std::string::npos;
      wide += want[i].dosName.find('~') < 5;  // ~10 and beyond
    }
    names += want.size();
  }
  // The listings hold what the comparison is meant to cover.
  EXPECT_GT(names, 4000u);
  EXPECT_GT(aliases, names / 2);
  EXPECT_GT(wide, 100u);
}

TEST(DosAliases, OneNameFromTheNamesThatBearOnIt) {
  for (const std::vector<std::string>& listing : Listings()) {
    std::vector<DirectoryEntry> want = ReferenceDosNames(listing);
    // Every name of the small listings, a sample of the large ones.
    size_t step = want.size() > 200 ? 13 : 1;
    for (size_t i = 0; i < want.size(); i += step)
      ASSERT_EQ(DosNameAmong(want[i].hostName, listing), want[i].dosName) << want[i].hostName;
  }
  EXPECT_EQ(DosNameAmong("absent.txt", {"other.txt"}), "ABSENT.TXT");
  EXPECT_EQ(DosNameAmong("Absent Name.txt", {"other.txt"}), "ABSENT NAME.TXT");
}

// A real directory: lookups answer for a valid 8.3 name when they are cheaper than a listing,
// a listing answers otherwise, and both give the reference's names; a DOS path resolves back.
TEST(DosAliases, RealDirectoryNamesAndResolution) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::vector<std::string> files = {
      "a1.txt", "B2.TXT", "b2.txt", "My Long Name.txt", "My Longer.txt", "q.c", "MY LON~1.TXT"};
  for (const std::string& f : files) dir.Write(f, "x");
  std::vector<DirectoryEntry> want = ReferenceDosNames(files);
  for (const DirectoryEntry& e : want)
    EXPECT_EQ(DosNameIn(dir.path(), e.hostName), e.dosName) << e.hostName;
  EXPECT_EQ(DosNameIn(dir.path(), "gone.txt"), "GONE.TXT");
  EXPECT_EQ(DosNameIn(dir.path() + "/missing", "a1.txt"), "A1.TXT");

  DriveMap map = ReadDriveMap(("D=" + dir.path()).c_str(), dir.path());
  struct Resolution {
    const char* dosName;
    const char* hostName;  // "" for no such file
  };
  const Resolution cases[] = {
      {"A1.TXT", "a1.txt"},
      {"a1.TXT", "a1.txt"},
      {"Q.C", "q.c"},
      {"b2.txt", "b2.txt"},
      {"B2.txt", "B2.TXT"},
      {"MY LON~1.TXT", "MY LON~1.TXT"},
      {"MYLONG~1.TXT", "My Long Name.txt"},
      {"MYLONG~2.TXT", "My Longer.txt"},
      {"NONE.TXT", ""},
      {"A1~1.TXT", ""},
  };
  for (const Resolution& c : cases) {
    HostLocation location = LocateHostPath(map, c.dosName);
    ASSERT_EQ(location.status, PathStatus::kFound) << c.dosName;
    EXPECT_EQ(location.exists, c.hostName[0] != '\0') << c.dosName;
    if (location.exists) {
      EXPECT_EQ(location.hostPath, dir.Path(c.hostName)) << c.dosName;
    }
  }
}

}  // namespace
}  // namespace kivo
