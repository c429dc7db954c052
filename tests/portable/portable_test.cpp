// Documents made here run where nothing of this machine is: in an empty root holding only the
// document (and at most one terminfo entry), and in a minimal Debian 11 root, whose C library
// is older than this machine's. Each shows its first screen on a pty and ends cleanly on Esc.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"

namespace kivo::e2e {
namespace {

const std::string kConfigqz = std::string(KIVO_BINARY_DIR) + "/configqz";
constexpr const char* kFirstLine = "First line of a document that travels";

// Makes a three-line document at path with configqz make and the options; the info text.
std::string MakeDocument(const ScratchDir& dir, const std::string& path,
                         std::vector<std::string> options = {}) {
  const std::string text =
      dir.Write("travels.txt", std::string(kFirstLine) + "\nsecond line\nthird line, the last\n");
  std::vector<std::string> argv = {kConfigqz, "make", text, "-o", path, "--title", "Travels"};
  argv.insert(argv.end(), options.begin(), options.end());
  const PipedRun made = RunWithPipes(argv);
  EXPECT_TRUE(made.status.exited && made.status.code == 0) << made.err;
  const PipedRun info = RunWithPipes({kConfigqz, "info", path});
  return info.out;
}

bool Portable(const std::string& info) {
  return info.find("viewer      portable: static, needs no shared library") != std::string::npos;
}

// The sanitizer build cannot link statically: its images are the sanitized viewer.
bool PortableImageBuilt() {
  return Portable(
      RunWithPipes({kConfigqz, "info", std::string(KIVO_BINARY_DIR) + "/kivo-image"}).out);
}

void CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  std::ifstream in(from, std::ios::binary);
  ASSERT_TRUE(in) << from;
  std::ofstream(to, std::ios::binary) << in.rdbuf();
  chmod(to.c_str(), mode);
}

std::string SystemTerminfo(const std::string& term) {
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    const std::string path = std::string(dir) + "/" + term[0] + "/" + term;
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return "";
}

// The command that runs inside root: chroot as root, else a user namespace of its own; empty
// when neither can be had here.
std::vector<std::string> EnterRoot(const std::string& root) {
  if (geteuid() == 0) return {"/usr/sbin/chroot", root};
  const PipedRun probe = RunWithPipes({"/usr/bin/unshare", "--map-root-user", "true"});
  if (!probe.status.exited || probe.status.code != 0) return {};
  return {"/usr/bin/unshare", "--map-root-user", "--root=" + root};
}

// The document's first screen on an 80 x 24 terminal, then Esc ends it with status 0 and the
// terminal as it was.
void ExpectFirstScreenAndCleanEnd(std::vector<std::string> argv, const std::string& term) {
  LaunchOptions options;
  options.env = {{"TERM", term}, {"HOME", "/nonexistent"}};
  Terminal t(std::move(argv), options);
  ASSERT_TRUE(t.WaitForText(kFirstLine)) << t.ScreenText();
  ASSERT_TRUE(t.WaitForText("third line, the last")) << t.ScreenText();
  EXPECT_NE(t.RowText(1).find("F1"), std::string::npos) << t.ScreenText();  // either bar
  EXPECT_NE(t.RowText(24).find("Travels"), std::string::npos) << t.ScreenText();
  EXPECT_NE(t.RowText(24).find("Line     1:    3"), std::string::npos) << t.ScreenText();
  EXPECT_EQ(t.CellAt(1, 5).bg, 4) << "the top bar in its blue";
  t.Send(keys::kEsc);
  const auto status = t.WaitExit();
  ASSERT_TRUE(status.has_value()) << "still running after Esc:\n" << t.ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(t.Modes().Clean()) << t.Modes().Describe();
}

// An empty root: the document, and the one terminfo entry of its terminal or none at all
// (then the viewer drives the terminal as a plain ANSI one).
TEST(PortableDocument, RunsInAnEmptyRoot) {
  if (!PortableImageBuilt()) GTEST_SKIP() << "this build's images are not static (sanitizers)";
  ScratchDir dir;
  ASSERT_TRUE(Portable(MakeDocument(dir, dir.Path("doc"))));
  const std::string entry = SystemTerminfo("xterm-256color");
  ASSERT_FALSE(entry.empty()) << "no xterm-256color entry installed (ncurses-base)";
  struct Case {
    const char* what;
    bool withEntry;
    const char* term;
  };
  const Case kCases[] = {
      {"its terminal's entry only", true, "xterm-256color"},
      {"no terminfo at all", false, "xterm-256color"},
      {"a terminal type no entry names", true, "kivo-unknown-terminal"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir root;
    CopyFile(dir.Path("doc"), root.Path("doc"), 0755);
    if (c.withEntry) {
      ASSERT_EQ(system(("mkdir -p " + root.Path("usr/share/terminfo/x")).c_str()), 0);
      CopyFile(entry, root.Path("usr/share/terminfo/x/xterm-256color"), 0644);
    }
    std::vector<std::string> argv = EnterRoot(root.path());
    if (argv.empty()) GTEST_SKIP() << "neither chroot (not root) nor a user namespace here";
    argv.push_back("/doc");
    ExpectFirstScreenAndCleanEnd(argv, c.term);
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A minimal Debian 11, made by debootstrap and kept between runs (scripts/debian-root.sh):
// the portable document starts there; the shared one does not, its C library being too old.
TEST(PortableDocument, RunsOnDebian11) {
  if (!PortableImageBuilt()) GTEST_SKIP() << "this build's images are not static (sanitizers)";
  ScratchDir dir;
  ASSERT_TRUE(Portable(MakeDocument(dir, dir.Path("doc"))));
  const PipedRun made =
      RunWithPipes({std::string(KIVO_SOURCE_DIR) + "/scripts/debian-root.sh"}, 1200);
  if (made.status.exited && made.status.code == 77)
    GTEST_SKIP() << "no Debian 11 root here: " << made.err;
  ASSERT_TRUE(made.status.exited && made.status.code == 0) << made.status.Describe() << made.err;
  std::string root = made.out;
  while (!root.empty() && root.back() == '\n') root.pop_back();
  ASSERT_EQ(ReadText(root + "/etc/debian_version").substr(0, 3), "11.");

  std::string inside = root + "/tmp/kivo-portable-XXXXXX";
  ASSERT_NE(mkdtemp(inside.data()), nullptr);
  const std::string name = inside.substr(root.size());
  CopyFile(dir.Path("doc"), inside + "/doc", 0755);
  ExpectFirstScreenAndCleanEnd({"/usr/sbin/chroot", root, name + "/doc"}, "xterm-256color");

  MakeDocument(dir, inside + "/shared", {"--image", "shared"});
  const PipedRun shared = RunWithPipes({"/usr/sbin/chroot", root, name + "/shared"});
  EXPECT_FALSE(shared.status.exited && shared.status.code == 0);
  EXPECT_NE(shared.err.find("GLIBC_"), std::string::npos) << shared.err;

  unlink((inside + "/doc").c_str());
  unlink((inside + "/shared").c_str());
  rmdir(inside.c_str());
}

}  // namespace
}  // namespace kivo::e2e
