// The viewer's own terminfo reader against the terminal library that ships the entries
// (ncurses' tinfo) as the oracle: every entry installed on this machine read both ways, every
// capability the viewer uses compared, the parametrised ones expanded over a grid; then the
// search order, the plain description for a missing entry, and damaged entries.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_terminfo.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

// term.h defines lower-case macros (lines, columns, ...): it comes last, and only its
// functions are used.
#include <term.h>
#undef lines
#undef columns

// The library keeps memory of some entries it read after they are let go; that is the
// oracle's own, and the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtinfo.so\n";
}

namespace kivo {
namespace {

const char* const kSystemDirs[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// The terminal types installed in the system's directories, each once.
std::vector<std::string> InstalledTypes() {
  std::set<std::string> names;
  for (const char* dir : kSystemDirs) {
    DIR* top = opendir(dir);
    if (top == nullptr) continue;
    while (dirent* sub = readdir(top)) {
      if (sub->d_name[0] == '.') continue;
      DIR* letters = opendir((std::string(dir) + "/" + sub->d_name).c_str());
      if (letters == nullptr) continue;
      while (dirent* e = readdir(letters))
        if (e->d_name[0] != '.') names.insert(e->d_name);
      closedir(letters);
    }
    closedir(top);
  }
  return {names.begin(), names.end()};
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The compiled entry of a system terminal type, as its file holds it.
std::string SystemEntry(const std::string& term) {
  for (const char* dir : kSystemDirs) {
    const std::string bytes = FileBytes(std::string(dir) + "/" + term[0] + "/" + term);
    if (!bytes.empty()) return bytes;
  }
  return "";
}

// The library's value of a string capability without padding; "" when absent.
std::string LibraryString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return WithoutPadding(value);
}

// The library's entry for one terminal type, let go again at the end of the scope.
class LibraryEntry {
 public:
  explicit LibraryEntry(const std::string& term) {
    int error = 0;
    loaded_ = setupterm(term.c_str(), -1, &error) == 0;
  }
  ~LibraryEntry() {
    if (!loaded_) return;
    TERMINAL* entry = cur_term;
    set_curterm(nullptr);
    del_curterm(entry);
  }
  LibraryEntry(const LibraryEntry&) = delete;
  LibraryEntry& operator=(const LibraryEntry&) = delete;
  bool Loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

// Only the system's directories are searched by both readers.
class TerminfoTest : public ::testing::Test {
 protected:
  ScratchDir home_;
  ScopedEnv home_env_{"HOME", home_.path()};
  ScopedEnv terminfo_{"TERMINFO", nullptr};
  ScopedEnv dirs_{"TERMINFO_DIRS", nullptr};
  ScopedEnv lines_{"LINES", nullptr};
  ScopedEnv columns_{"COLUMNS", nullptr};
};

const char* const kStringNames[] = {
    "cup",   "hpa",   "vpa",   "cuf",   "cub",   "cud",   "cuu",   "cuf1",  "cub1",
    "cud1",  "cuu1",  "cr",    "home",  "clear", "csr",   "ind",   "indn",  "ri",
    "rin",   "el",    "ech",   "sgr0",  "op",    "setaf", "setab", "bold",  "blink",
    "rev",   "smacs", "rmacs", "civis", "cnorm", "bel",   "acsc",  "kcuu1", "kcud1",
    "kcub1", "kcuf1", "kpp",   "knp",   "khome", "kend",  "kich1", "kdch1", "kcbt",
    "kf1",   "kf2",   "kf3",   "kf4",   "kf5",   "kf6",   "kf7",   "kf8",   "kf9",
    "kf10",  "kf11",  "kf12",  "kLFT5", "kRIT5", "kNXT5", "kPRV5", "kmous",
};

TEST_F(TerminfoTest, EveryInstalledEntryReadsAsTheLibraryReadsIt) {
  const std::vector<std::string> types = InstalledTypes();
  ASSERT_FALSE(types.empty()) << "no terminfo entries installed";
  int compared = 0;
  for (const std::string& term : types) {
    SCOPED_TRACE(term);
    const LibraryEntry entry(term);
    if (!entry.Loaded()) continue;  // an entry the library refuses
    const bool canPlace = !LibraryString("cup").empty();
    std::vector<std::string> expected;
    for (const char* name : kStringNames) expected.push_back(LibraryString(name));
    const int colors = tigetnum("colors"), height = tigetnum("lines"), width = tigetnum("cols");
    const bool bce = tigetflag("bce") > 0, am = tigetflag("am") > 0, xenl = tigetflag("xenl") > 0;

    TerminalCaps caps;
    const bool loaded = LoadTerminalCaps(term.c_str(), -1, caps);
    EXPECT_EQ(loaded, canPlace && term != "dumb");
    if (!loaded) continue;
    EXPECT_FALSE(caps.plain);
    for (size_t i = 0; i < std::size(kStringNames); ++i)
      EXPECT_EQ(KeyCap(kStringNames[i]), expected[i]) << kStringNames[i];
    EXPECT_EQ(caps.cup, expected[0]);
    EXPECT_EQ(caps.setaf, LibraryString("setaf"));
    // The library makes a size the entry lacks 24 x 80, as the terminal does (ReadSize).
    EXPECT_EQ(caps.height > 0 ? caps.height : 24, height);
    EXPECT_EQ(caps.width > 0 ? caps.width : 80, width);
    if (caps.colors != 0) {
      EXPECT_EQ(caps.colors, colors);
    }
    EXPECT_EQ(caps.bce, bce);
    EXPECT_EQ(caps.am, am);
    EXPECT_EQ(caps.xenl, xenl);

    // Every parametrised capability the screen writer expands, over rows, columns, counts
    // and colours.
    for (const char* name : {"cup", "csr", "hpa", "vpa", "cuf", "cub", "cud", "cuu", "ech", "indn",
                             "rin", "setaf", "setab"}) {
      const std::string cap = LibraryString(name);
      if (cap.empty()) continue;
      for (int first : {0, 1, 9, 10, 24, 99, 200})
        for (int second : {0, 79, 131}) {
          const char* library = tiparm(cap.c_str(), first, second);
          ASSERT_NE(library, nullptr);
          EXPECT_EQ(ExpandCap(cap, first, second), WithoutPadding(library))
              << name << " " << first << "," << second;
        }
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// The parts of the parameter language that the installed entries may not use.
TEST(ExpandCap, TheStackLanguageAsTheLibraryRunsIt) {
  const char* const kCaps[] = {
      "%p1%d;%p2%d",
      "%i%p1%d;%p2%d",
      "%p1%02d|%p2%03d|%p1%x|%p1%X|%p1%o|%p2%#x|%p1% d|%p1%:-4d|%p1%4.2d",
      "%p1%{10}%+%d %p1%{3}%-%d %p1%{3}%*%d %p1%{4}%/%d %p1%{4}%m%d %p1%{0}%/%d",
      "%p1%{6}%&%d %p1%{6}%|%d %p1%{6}%^%d %p1%!%d %p1%~%d",
      "%p1%{5}%=%d %p1%{5}%<%d %p1%{5}%>%d %p1%p2%A%d %p1%p2%O%d",
      "%p1%Pa%p2%PZ%gZ%ga%+%d",
      "%'A'%p1%+%c",
      "%p1%c|%p2%c",
      "%i%i%p1%d;%p2%d",
      "%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;",
      "%?%p1%t[%?%p2%tboth%eone%;]%eneither%;",
      "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;",
      "100%% of %p1%d",
      "%{300}%p1%*%d",
      "%{99999999999}%d|%p1%{2}%*%d",
      "\x1b[%p1%dA$<5>\x1b[%p2%dB$<2*/>",
  };
  for (const char* cap : kCaps) {
    for (int first : {0, 1, 2, 3, 5, 9, 12, 17, 255, 2147483647})
      for (int second : {0, 1, 4}) {
        const char* library = tiparm(cap, first, second);
        ASSERT_NE(library, nullptr) << cap;
        EXPECT_EQ(ExpandCap(cap, first, second), WithoutPadding(library))
            << cap << " with " << first << "," << second;
      }
  }
}

// Where an entry is looked for, and which place wins.
TEST_F(TerminfoTest, SearchOrderAndLayouts) {
  const std::string linux = SystemEntry("linux"), vt100 = SystemEntry("vt100");
  ASSERT_FALSE(linux.empty());
  ASSERT_FALSE(vt100.empty());
  TerminalCaps linuxCaps, vt100Caps;
  ASSERT_TRUE(LoadTerminalCaps("linux", -1, linuxCaps));
  ASSERT_TRUE(LoadTerminalCaps("vt100", -1, vt100Caps));
  ASSERT_NE(linuxCaps.cnorm, vt100Caps.cnorm);

  ScratchDir dirs;
  auto place = [&](const std::string& where, const std::string& bytes) {
    const std::string path = dirs.Path(where);
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // "kivo-term" exists only where the test puts it, as linux or as vt100.
  place("own/k/kivo-term", linux);
  place("hex/6b/kivo-term", vt100);
  place("list/k/kivo-term", vt100);
  struct Case {
    const char* what;
    const char* terminfo;                   // under the scratch directory; nullptr: unset
    std::vector<const char*> terminfoDirs;  // the same; "" is an empty element
    bool homeEntry;                         // ~/.terminfo holds it as linux
    const TerminalCaps* expected;           // nullptr: not found, the plain description
  };
  const Case kCases[] = {
      {"TERMINFO", "own", {}, false, &linuxCaps},
      {"hexadecimal letter directory", "hex", {}, false, &vt100Caps},
      {"TERMINFO_DIRS", nullptr, {"nothing", "list"}, false, &vt100Caps},
      {"TERMINFO before TERMINFO_DIRS", "own", {"list"}, false, &linuxCaps},
      {"~/.terminfo", nullptr, {}, true, &linuxCaps},
      {"~/.terminfo before TERMINFO_DIRS", nullptr, {"list"}, true, &linuxCaps},
      {"TERMINFO before ~/.terminfo", "hex", {}, true, &vt100Caps},
      {"nowhere", "nothing", {"nothing", ""}, false, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScopedEnv terminfo("TERMINFO", c.terminfo ? dirs.Path(c.terminfo).c_str() : nullptr);
    std::string list;
    for (const char* dir : c.terminfoDirs)
      list += (list.empty() ? "" : ":") + (dir[0] != '\0' ? dirs.Path(dir) : std::string());
    if (c.terminfoDirs.size() > 1 && list.back() != ':' && c.terminfoDirs.back()[0] == '\0')
      list += ':';
    ScopedEnv listed("TERMINFO_DIRS", c.terminfoDirs.empty() ? nullptr : list.c_str());
    if (c.homeEntry) {
      mkdir((home_.path() + "/.terminfo").c_str(), 0755);
      mkdir((home_.path() + "/.terminfo/k").c_str(), 0755);
      std::ofstream(home_.path() + "/.terminfo/k/kivo-term", std::ios::binary) << linux;
    } else {
      unlink((home_.path() + "/.terminfo/k/kivo-term").c_str());
    }
    TerminalCaps caps;
    ASSERT_TRUE(LoadTerminalCaps("kivo-term", -1, caps));
    EXPECT_EQ(caps.plain, c.expected == nullptr);
    if (c.expected != nullptr) {
      EXPECT_EQ(caps.cnorm, c.expected->cnorm);
      EXPECT_EQ(caps.cup, c.expected->cup);
    }
  }
}

// A terminal type without an entry anywhere is driven as a plain ANSI terminal; one that
// cannot be driven, or none at all, is refused.
TEST_F(TerminfoTest, MissingEntryGivesThePlainDescription) {
  struct Case {
    const char* term;
    bool loads;
    bool plain;
  };
  const Case kCases[] = {
      {"kivo-no-such-terminal", true, true},
      {"../../etc/passwd", true, true},  // never read as a path
      {".hidden", true, true},
      {"", false, false},
      {"dumb", false, false},
      {"xterm", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps;
    EXPECT_EQ(LoadTerminalCaps(c.term, -1, caps), c.loads);
    if (!c.loads) continue;
    EXPECT_EQ(caps.plain, c.plain);
    if (!c.plain) continue;
    EXPECT_EQ(ExpandCap(caps.cup, 4, 9), "\x1b[5;10H");
    EXPECT_EQ(ExpandCap(caps.csr, 1, 23), "\x1b[2;24r");
    EXPECT_EQ(ExpandCap(caps.setaf, 3), "\x1b[33m");
    EXPECT_EQ(ExpandCap(caps.setab, 4), "\x1b[44m");
    EXPECT_EQ(caps.el, "\x1b[K");
    EXPECT_EQ(caps.sgr0, "\x1b[m");
    EXPECT_EQ(caps.colors, 8);
    EXPECT_TRUE(caps.am && caps.xenl);
    EXPECT_EQ(caps.smacs, "");       // no line-drawing set: plain characters instead
    EXPECT_EQ(KeyCap("kcuu1"), "");  // keys come from the decoder's own xterm sequences
  }
  ScopedEnv unset("TERM", nullptr);
  TerminalCaps caps;
  EXPECT_FALSE(LoadTerminalCaps(nullptr, -1, caps));
}

// A damaged entry is read no further than its bytes: cut anywhere, or with counts that
// point past its end, it either reads or counts as missing.
TEST_F(TerminfoTest, DamagedEntriesAreReadSafely) {
  const std::string xterm = SystemEntry("xterm");
  ASSERT_GT(xterm.size(), 100u);
  ScratchDir dir;
  mkdir(dir.Path("k").c_str(), 0755);
  ScopedEnv terminfo("TERMINFO", dir.path());
  auto tryEntry = [&](const std::string& bytes) {
    std::ofstream(dir.Path("k/kivo-damaged"), std::ios::binary) << bytes;
    TerminalCaps caps;
    EXPECT_TRUE(LoadTerminalCaps("kivo-damaged", -1, caps));
    for (const char* name : kStringNames) KeyCap(name);
    if (!caps.plain) (void)ExpandCap(caps.cup, 3, 4);
  };
  for (size_t cut = 0; cut < xterm.size(); cut += 7) tryEntry(xterm.substr(0, cut));
  for (size_t field = 2; field < 12; field += 2) {
    for (unsigned char high : {0x7f, 0xff}) {
      std::string bytes = xterm;
      bytes[field] = '\xff';
      bytes[field + 1] = static_cast<char>(high);
      tryEntry(bytes);
    }
  }
  // A cut extended part leaves the standard part readable.
  std::string cutExtended = xterm.substr(0, xterm.size() - 10);
  std::ofstream(dir.Path("k/kivo-damaged"), std::ios::binary) << cutExtended;
  TerminalCaps caps;
  ASSERT_TRUE(LoadTerminalCaps("kivo-damaged", -1, caps));
  EXPECT_FALSE(caps.plain);
  EXPECT_FALSE(caps.cup.empty());
}

}  // namespace
}  // namespace kivo
