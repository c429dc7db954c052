// configqz as a process: input far past the limits (/dev/zero, a 100 MB line, 16,001 lines)
// is refused with the limit's message after reading no more than a piece past the limit and
// in a few megabytes, whatever the input's size; and standard output by another name
// (/dev/stdout) is standard output, whatever it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"

namespace kivo::e2e {
namespace {

// Peak resident memory a refusal may take: configqz with its C++ runtime and a reading
// buffer needs about 5 MB; the sanitizers' own tables come on top. Input read whole would
// take more than its own size (here 100 MB, or without end).
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
constexpr long kPeakKb = 96 * 1024;
#else
constexpr long kPeakKb = 16 * 1024;
#endif
// What a reading may take beyond the limit: the piece the limit lies in, and one more for a
// look ahead (configqz reads 64 KiB at a time).
constexpr int64_t kPastTheLimit = 2 * 65536;

std::string Configqz() {
  return std::string(KIVO_BINARY_DIR) + "/configqz";
}

std::vector<std::string> MakeArguments(const std::string& input, const std::string& output) {
  std::vector<std::string> args = {"make", input, "-o", output};
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
  args.push_back("--allow-stray-markers");
#endif
  return args;
}

struct Measured {
  bool exited = false;
  int status = -1;
  std::string err;
  long peakKb = 0;  // as /usr/bin/time reports it
};

// Runs configqz with args under /usr/bin/time, standard input from inputFd, standard output
// to the file out and standard error to a file in dir.
Measured RunMeasured(const ScratchDir& dir, const std::vector<std::string>& args, int inputFd,
                     const std::string& out) {
  const std::string rss = dir.Path("peak-rss");
  const std::string err = dir.Path("stderr");
  std::vector<std::string> words = {"/usr/bin/time", "-f", "%M", "-o", rss, Configqz()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // time and configqz, ended together if they overrun
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0) _exit(126);
    ::dup2(inputFd, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  Measured m;
  int raw = 0;
  // A configqz that read on without end would never stop; a minute is far more than enough.
  for (int waited = 0; ::waitpid(pid, &raw, WNOHANG) == 0; waited += 10) {
    if (waited == 60'000) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      ADD_FAILURE() << "configqz still ran after a minute";
      break;
    }
    ::usleep(10'000);
  }
  m.exited = WIFEXITED(raw);
  m.status = WEXITSTATUS(raw);
  m.err = dir.Read("stderr");
  // The last line: time puts "Command exited with non-zero status 1" first.
  std::string report = dir.Read("peak-rss");
  while (!report.empty() && report.back() == '\n') report.pop_back();
  m.peakKb = std::atol(report.substr(report.find_last_of('\n') + 1).c_str());
  return m;
}

// A file of n copies of piece, written a megabyte at a time.
std::string Repeated(const ScratchDir& dir, const std::string& name, const std::string& piece,
                     int64_t n) {
  const std::string path = dir.Path(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string block;
  const int64_t perBlock = std::max<int64_t>(1, (1 << 20) / static_cast<int64_t>(piece.size()));
  for (int64_t i = 0; i < perBlock; ++i) block += piece;
  for (int64_t left = n; left > 0; left -= perBlock) {
    const size_t bytes = static_cast<size_t>(std::min(left, perBlock)) * piece.size();
    EXPECT_EQ(::write(fd, block.data(), bytes), static_cast<ssize_t>(bytes));
  }
  ::close(fd);
  return path;
}

TEST(ConfigqzLimits, FilesFarPastTheLimitsAreRefusedSoonAndSmall) {
  ASSERT_EQ(::access("/usr/bin/time", X_OK), 0) << "/usr/bin/time (package time) is needed";
  ScratchDir dir;
  const struct {
    const char* name;
    std::string file;
    int64_t limitAt;  // the byte offset at which the limit is passed
    const char* message;
  } cases[] = {
      {"a 100 MB line", Repeated(dir, "line.txt", "x", 100'000'000), 32767,
       "configqz: standard input:1: line is longer than 32767 characters (reading stopped "
       "after "},
      {"16,001 short lines", Repeated(dir, "lines.txt", "a short line\n", 16001), 16000 * 13,
       "configqz: standard input: more than 16000 lines (line 16001 begins at byte offset "
       "208000); a document may have at most 16000: head -n 16000 keeps the first 16000, "
       "split -l 16000 cuts the text into parts that fit\n"},
  };
  for (const auto& c : cases) {
    // The input is standard input, opened here: its offset, shared with configqz, is what it
    // read.
    const int fd = ::open(c.file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const Measured m = RunMeasured(dir, MakeArguments("-", dir.Path("doc")), fd, dir.Path("out"));
    const off_t read = ::lseek(fd, 0, SEEK_CUR);
    ::close(fd);
    EXPECT_TRUE(m.exited) << c.name;
    EXPECT_EQ(m.status, 1) << c.name;
    EXPECT_NE(m.err.find(c.message), std::string::npos) << c.name << ": " << m.err;
    EXPECT_LE(read, c.limitAt + kPastTheLimit) << c.name;
    EXPECT_GT(m.peakKb, 0) << c.name;
    EXPECT_LT(m.peakKb, kPeakKb) << c.name;
    EXPECT_EQ(dir.Read("doc"), "<missing>") << c.name;
    // By name, the same.
    const Measured byName =
        RunMeasured(dir, MakeArguments(c.file, dir.Path("doc")), STDIN_FILENO, dir.Path("out"));
    EXPECT_EQ(byName.status, 1) << c.name;
    EXPECT_LT(byName.peakKb, kPeakKb) << c.name;
  }
}

// /dev/zero never ends: read by name it is not text at its first byte; taken as text with
// --binary it is one line that passes the limit. Its bytes come through a pipe here, so that
// what configqz read can be counted: the pipe holds at most its capacity beyond that.
TEST(ConfigqzLimits, DevZeroIsRefusedAtOnce) {
  ScratchDir dir;
  const Measured byName =
      RunMeasured(dir, MakeArguments("/dev/zero", dir.Path("doc")), STDIN_FILENO, dir.Path("out"));
  EXPECT_EQ(byName.status, 1);
  EXPECT_NE(byName.err.find("configqz: /dev/zero: not text: a NUL byte at byte offset 0 (line "
                            "1); give --binary to take it as it is\n"),
            std::string::npos)
      << byName.err;
  EXPECT_LT(byName.peakKb, kPeakKb);

  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  const int capacity = ::fcntl(pipeFds[1], F_GETPIPE_SZ);
  int64_t written = 0;
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  std::thread feeder([&] {
    const int zero = ::open("/dev/zero", O_RDONLY);
    char buffer[65536];
    while (::read(zero, buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
      const ssize_t n = ::write(pipeFds[1], buffer, sizeof buffer);
      if (n <= 0) break;
      written += n;
    }
    ::close(zero);
    ::close(pipeFds[1]);
  });
  std::vector<std::string> args = MakeArguments("-", dir.Path("doc"));
  args.push_back("--binary");
  const Measured taken = RunMeasured(dir, args, pipeFds[0], dir.Path("out"));
  ::close(pipeFds[0]);  // the feeder's next write fails
  feeder.join();
  ::signal(SIGPIPE, previous);
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("configqz: standard input:1: line is longer than 32767 characters"),
            std::string::npos)
      << taken.err;
  EXPECT_LE(written, 32767 + kPastTheLimit + capacity);
  EXPECT_LT(taken.peakKb, kPeakKb);
  EXPECT_EQ(dir.Read("doc"), "<missing>");
}

// A link to /proc/self/fd/1 is what /dev/stdout is. configqz sees its own standard output
// through it: a pipe or a file of the test's, never the machine's /dev.
TEST(ConfigqzStandardOutput, ANameForStandardOutputWritesToIt) {
  ScratchDir dir;
  const std::string text = dir.Write("notes.txt", "one\ntwo\n");
  std::vector<std::string> make = MakeArguments(text, dir.Path("doc"));
  make.insert(make.begin(), Configqz());
  PipedRun made = RunWithPipes(make);
  ASSERT_TRUE(made.status.exited && made.status.code == 0) << made.err;
  const std::string stdoutLink = dir.Path("stdout");
  ASSERT_EQ(::symlink("/proc/self/fd/1", stdoutLink.c_str()), 0);

  // Standard output a pipe.
  PipedRun run = RunWithPipes({Configqz(), "extract", dir.Path("doc"), "-o", stdoutLink});
  EXPECT_TRUE(run.status.exited && run.status.code == 0) << run.err;
  EXPECT_EQ(run.out, "one\ntwo\n");
  EXPECT_EQ(run.err, "");
  // Standard output a file: written through standard output, not replaced by another file.
  const std::string out = dir.Write("out.txt", "");
  struct stat before {};
  ASSERT_EQ(::stat(out.c_str(), &before), 0);
  const Measured m =
      RunMeasured(dir, {"extract", dir.Path("doc"), "-o", stdoutLink}, STDIN_FILENO, out);
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(dir.Read("out.txt"), "one\ntwo\n");
  struct stat after {};
  ASSERT_EQ(::stat(out.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  struct stat link {};
  ASSERT_EQ(::lstat(stdoutLink.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  // make writes no executable to standard output, by any name.
  run = RunWithPipes({Configqz(), "make", text, "-o", stdoutLink});
  EXPECT_TRUE(run.status.exited && run.status.code == 1);
  EXPECT_NE(run.err.find("a FIFO, not a regular file: nothing was written"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace kivo::e2e
