// Where make, extract and set may write: a regular file (or a link to one) is replaced, and
// every other kind of file a path can name is refused and left exactly as it was, all in a
// scratch directory with device nodes, FIFOs and sockets of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "configqz_test_support.h"

namespace configqz_test {
namespace {

// What a path names, as lstat and stat see it, and what a regular file holds.
struct Node {
  mode_t type = 0;     // of the path itself (lstat)
  mode_t leadsTo = 0;  // through a link (stat), 0 when it leads nowhere
  dev_t device = 0;
  std::string bytes;  // of a regular file
  bool operator==(const Node&) const = default;
};

Node NodeAt(const std::string& path) {
  Node node;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return node;
  node.type = st.st_mode & S_IFMT;
  if (S_ISREG(st.st_mode)) node.bytes = ReadFile(path);
  if (::stat(path.c_str(), &st) == 0) {
    node.leadsTo = st.st_mode & S_IFMT;
    node.device = st.st_rdev;
  }
  return node;
}

// Every entry of the directory and what it is: a refusal leaves all of them as they were, and
// a write leaves no temporary file behind.
std::map<std::string, Node> Snapshot(const ScratchDir& dir) {
  std::map<std::string, Node> nodes;
  for (const std::string& name : dir.Names()) nodes[name] = NodeAt(dir.Path(name));
  return nodes;
}

struct Fixture {
  ScratchDir dir;
  std::string viewer = dir.Write("viewer", MzViewer(SlotRecord()), 0755);
  std::string text = dir.Write("notes.txt", "new text\n");
  std::string document;

  Fixture() {
    document = dir.Path("doc");
    const Outcome made = RunTool({"make", text, "-o", document, "--viewer", viewer});
    EXPECT_EQ(made.status, 0) << made.err;
  }
};

// Makes the target in the fixture's directory; returns its path, or "" to skip the case
// (only a device node needs rights the user may not have).
using Maker = std::function<std::string(Fixture&)>;

// A character device node of the test's own, named "null"; a write to it would go to the
// device it names (1,3 discards; 1,7 is full), never to the machine's /dev.
std::string DeviceNode(Fixture& f, dev_t device) {
  const std::string path = f.dir.Path("null");
  if (::mknod(path.c_str(), S_IFCHR | 0666, device) != 0) return "";
  return path;
}

struct TargetCase {
  const char* name;
  Maker make;
  // For extract, make and set: "" when the write is made, else part of the refusal.
  const char* extractRefusal;
  const char* makeRefusal;
};

const TargetCase kTargets[] = {
    {"regular file", [](Fixture& f) { return f.dir.Write("out", "old\n"); }, "", ""},
    {"link to a regular file",
     [](Fixture& f) {
       f.dir.Write("out", "old\n");
       ::symlink("out", f.dir.Path("link").c_str());
       return f.dir.Path("link");
     },
     "", ""},
    {"read-only file", [](Fixture& f) { return f.dir.Write("out", "old\n", 0444); },
     "out is read-only (mode 0444); nothing was written", "is read-only (mode 0444)"},
    {"directory",
     [](Fixture& f) {
       ::mkdir(f.dir.Path("folder").c_str(), 0755);
       return f.dir.Path("folder");
     },
     "folder is a directory, not a regular file: nothing was written", "is a directory"},
    {"device node", [](Fixture& f) { return DeviceNode(f, makedev(1, 3)); },
     "null is a character device, not a regular file: nothing was written (configqz writes "
     "only regular files; -o - writes to standard output)",
     "null is a character device, not a regular file: nothing was written (configqz writes "
     "only regular files)"},
    {"FIFO",
     [](Fixture& f) {
       ::mkfifo(f.dir.Path("fifo").c_str(), 0644);
       return f.dir.Path("fifo");
     },
     "fifo is a FIFO, not a regular file", "fifo is a FIFO, not a regular file"},
    {"socket",
     [](Fixture& f) {
       const std::string path = f.dir.Path("sock");
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
       ::close(fd);
       return path;
     },
     "sock is a socket, not a regular file", "sock is a socket, not a regular file"},
    {"link to a device",
     [](Fixture& f) {
       if (DeviceNode(f, makedev(1, 7)).empty()) return std::string();
       ::symlink(f.dir.Path("null").c_str(), f.dir.Path("link").c_str());
       return f.dir.Path("link");
     },
     "link is a symbolic link to ", "/null, a character device, not a regular file"},
    {"link to nothing",
     [](Fixture& f) {
       ::symlink("nowhere", f.dir.Path("link").c_str());
       return f.dir.Path("link");
     },
     "link is a symbolic link to nothing (No such file or directory); nothing was written",
     "link is a symbolic link to nothing"},
    {"standard output", [](Fixture&) { return std::string("-"); }, "",
     "make: -o - would write an executable to standard output; name a file to write"},
    {"the input itself", [](Fixture& f) { return f.document; }, "is the executable",
     "is the text file"},
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.name;
}

class OutputTarget : public ::testing::TestWithParam<std::tuple<const char*, TargetCase>> {};

TEST_P(OutputTarget, IsWrittenOnlyWhenItIsARegularFile) {
  const std::string command = std::get<0>(GetParam());
  const TargetCase& c = std::get<1>(GetParam());
  Fixture f;
  const std::string target = c.make(f);
  if (target.empty()) GTEST_SKIP() << "device nodes need the right to make them (mknod)";
  // make's input is the text, extract's the document; the input itself is either's own.
  const std::string path =
      c.name == std::string("the input itself") && command == "make" ? f.text : target;
  const auto before = Snapshot(f.dir);
  const std::vector<std::string> words =
      command == "make" ? std::vector<std::string>{"make",     f.text,   "-o",     path,
                                                   "--viewer", f.viewer, "--name", "OUT"}
                        : std::vector<std::string>{"extract", f.document, "-o", path};
  const Outcome run = RunTool(words);
  const std::string refusal = command == "make" ? c.makeRefusal : c.extractRefusal;

  if (!refusal.empty()) {
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("configqz: " + command + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(Snapshot(f.dir), before);
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  auto after = Snapshot(f.dir);
  if (path == "-") {
    EXPECT_EQ(run.out, "new text\n");
    EXPECT_EQ(after, before);
    return;
  }
  // Only the file the target names has changed; a link stays a link.
  Node& written = after["out"];
  EXPECT_EQ(written.type, static_cast<mode_t>(S_IFREG));
  if (command == "extract") {
    EXPECT_EQ(written.bytes, "new text\n");
  } else {
    EXPECT_EQ(RunTool({"extract", f.dir.Path("out")}).out, "new text\n");
    EXPECT_EQ(ModeOf(f.dir.Path("out")), 0755u);
  }
  written = before.at("out");
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Configqz, OutputTarget,
                         ::testing::Combine(::testing::Values("extract", "make"),
                                            ::testing::ValuesIn(kTargets)),
                         [](const auto& info) {
                           return CaseName(std::string(std::get<0>(info.param)) + "_" +
                                           std::get<1>(info.param).name);
                         });

// set writes the file it reads, so only a file that may be replaced is one it takes.
TEST(ConfigqzSetTarget, OnlyAWritableRegularFileIsRewritten) {
  Fixture f;
  ::mkfifo(f.dir.Path("fifo").c_str(), 0644);
  std::vector<std::pair<std::string, std::string>> cases = {
      {f.dir.Write("ro", ReadFile(f.document), 0555),
       "set: " + f.dir.Path("ro") + " is read-only (mode 0555); nothing was written"},
      {f.dir.Path("fifo"), f.dir.Path("fifo") + ": is a FIFO, not a regular file"},
  };
  if (const std::string device = DeviceNode(f, makedev(1, 3)); !device.empty()) {
    ::symlink(device.c_str(), f.dir.Path("to-null").c_str());
    cases.push_back(
        {f.dir.Path("to-null"), f.dir.Path("to-null") + ": is a character device, not a regular"});
  }
  for (const auto& [path, refusal] : cases) {
    const auto before = Snapshot(f.dir);
    const Outcome run = RunTool({"set", path, "--title", "New"});
    EXPECT_EQ(run.status, 1) << path;
    EXPECT_EQ(run.err.rfind("configqz: " + refusal, 0), 0u) << run.err;
    EXPECT_EQ(Snapshot(f.dir), before) << path;
  }
  ASSERT_EQ(RunTool({"set", f.document, "--title", "New"}).status, 0);
  EXPECT_NE(RunTool({"info", f.document}).out.find("title       \"New\""), std::string::npos);
}

// Standard output by another name is standard output: here a file the test owns stands in for
// it, and a document written to itself through it is refused.
TEST(ConfigqzExtractTarget, StandardOutputIsNeverTheDocumentItself) {
  Fixture f;
  const std::string copy = f.dir.Write("copy", ReadFile(f.document), 0755);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int fd = ::open(copy.c_str(), O_WRONLY | O_APPEND);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  const Outcome toItself = RunTool({"extract", copy});
  const Outcome byName = RunTool({"extract", f.document, "-o", copy});
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(toItself.status, 1);
  EXPECT_NE(toItself.err.find("extract: standard output is the executable " + copy +
                              "; it would be replaced"),
            std::string::npos)
      << toItself.err;
  // The file that is standard output is written as standard output, never replaced.
  ASSERT_EQ(byName.status, 0) << byName.err;
  EXPECT_EQ(byName.out, "new text\n");
  EXPECT_EQ(ReadFile(copy), ReadFile(f.document));
}

}  // namespace
}  // namespace configqz_test
