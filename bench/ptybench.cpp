// A pager in a pseudo-terminal of 80x25, driven like a person would, with its output read
// into a libvterm screen. It measures, for one program and one document, the time to the first
// complete screen, a failing search over the whole document, the bytes written per Down (and
// beyond the text of the line that came in) and per PgDn step, the time to the end of the
// document, the CPU used while idle and the peak resident memory. Each figure is the median
// over the runs.
//
// Usage: ptybench kivo|less|most RUNS IDLE_SECONDS FIRST_TEXT LAST_TEXT -- PROGRAM [ARGS...]
// (most: the first screen, the steps, idle and memory; not the search and the end.)
// FIRST_TEXT and LAST_TEXT are texts unique to the document's first and last lines.
// Output: one "name value" line per figure.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The terminal's size: 80x25 unless BENCH_ROWS and BENCH_COLS say otherwise.
int EnvOr(const char* name, int fallback) {
  const char* v = getenv(name);
  return v != nullptr && atoi(v) > 0 ? atoi(v) : fallback;
}
const int kRows = EnvOr("BENCH_ROWS", 25);
const int kCols = EnvOr("BENCH_COLS", 80);
constexpr int kQuietMillis = 60;  // no output for this long: the screen has settled
constexpr double kTimeout = 60;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Session {
  int master = -1;
  pid_t pid = -1;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  long bytes = 0;         // everything the program wrote
  bool appKeys = false;   // DECCKM: cursor keys as ESC O x
  std::string tailBytes;  // the last few bytes, to follow DECCKM across reads

  static void Reply(const char* s, size_t len, void* user) {
    auto* self = static_cast<Session*>(user);
    if (write(self->master, s, len) < 0) {
    }
  }

  void Start(const std::vector<std::string>& argv) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
      perror("forkpty");
      exit(2);
    }
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LESSHISTFILE", "-", 1);
      unsetenv("LESS");
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    vt = vterm_new(kRows, kCols);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Session::Reply, this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }

  // Reads what arrives within the wait; false when the program's side is closed.
  bool ReadOnce(int waitMillis) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, waitMillis) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    bytes += n;
    vterm_input_write(vt, buffer, static_cast<size_t>(n));
    tailBytes += std::string(buffer, static_cast<size_t>(n));
    size_t on = tailBytes.rfind("\x1b[?1h"), off = tailBytes.rfind("\x1b[?1l");
    if (on != std::string::npos || off != std::string::npos)
      appKeys = on != std::string::npos && (off == std::string::npos || on > off);
    if (tailBytes.size() > 64) tailBytes.erase(0, tailBytes.size() - 64);
    return true;
  }

  std::string Row(int row) const {
    std::string out;
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{row, c}, &cell);
      uint32_t ch = cell.chars[0];
      out += ch == 0 ? ' ' : (ch < 128 ? static_cast<char>(ch) : '?');
    }
    return out;
  }
  // The length of the lowest document line on the screen (document lines start "L" and five
  // digits), without its trailing blanks.
  long LastLineLength() const {
    for (int r = kRows - 1; r >= 0; --r) {
      std::string row = Row(r);
      if (row.size() < 6 || row[0] != 'L' ||
          row.substr(1, 5).find_first_not_of("0123456789") != std::string::npos)
        continue;
      return static_cast<long>(row.find_last_not_of(' ') + 1);
    }
    return 0;
  }
  bool HasText(const std::string& text) const {
    for (int r = 0; r < kRows; ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    return false;
  }

  bool WaitUntil(const std::function<bool()>& done) {
    auto start = Clock::now();
    while (!done()) {
      if (Since(start) > kTimeout * 1000) return false;
      if (!ReadOnce(5)) return done();
    }
    return true;
  }
  // Reads until no output has come for kQuietMillis.
  void Settle() {
    for (;;) {
      long before = bytes;
      if (!ReadOnce(kQuietMillis)) return;
      if (bytes == before) return;
    }
  }

  void Send(const std::string& keys) {
    if (write(master, keys.data(), keys.size()) < 0) perror("write");
  }
  // A cursor or editing key as the terminal sends it in the current keypad mode.
  void Cursor(char final) { Send(std::string(appKeys ? "\x1bO" : "\x1b[") + final); }

  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stol(f);
      if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // The proportional set size now (shared pages divided among their users), in KiB.
  double PssKib() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double value = 0;
    while (in >> key) {
      if (key == "Pss:") {
        in >> value;
        return value;
      }
      in.ignore(1 << 12, '\n');
    }
    return 0;
  }

  // Waits for the end and returns the peak resident set in KiB.
  long Finish() {
    rusage usage{};
    int status = 0;
    auto start = Clock::now();
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
      ReadOnce(10);
      if (Since(start) > kTimeout * 1000) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        break;
      }
    }
    close(master);
    vterm_free(vt);
    return usage.ru_maxrss;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Fail(const Session& s, const char* what) {
  fprintf(stderr, "ptybench: %s; the screen was:\n", what);
  for (int r = 0; r < kRows; ++r) fprintf(stderr, "|%s|\n", s.Row(r).c_str());
  exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8 || std::string(argv[6]) != "--") {
    fprintf(stderr, "usage: ptybench kivo|less|most RUNS IDLE FIRST LAST -- PROGRAM [ARGS]\n");
    return 2;
  }
  const bool kivo = std::string(argv[1]) == "kivo";
  const bool most = std::string(argv[1]) == "most";
  // The viewer draws its 25-row screen at the top of a taller terminal.
  const int bottomRow = kivo ? std::min(kRows, 25) - 1 : kRows - 1;
  const int runs = atoi(argv[2]);
  const double idleSeconds = atof(argv[3]);
  const std::string first = argv[4], last = argv[5];
  std::vector<std::string> command(argv + 7, argv + argc);
  const std::string missing = "zqxjvkw";  // in no document

  std::map<std::string, std::vector<double>> figures;
  for (int run = 0; run < runs; ++run) {
    Session s;
    auto start = Clock::now();
    s.Start(command);
    // The first screen is complete when the first line and the bottom row are both shown.
    auto bottomShown = [&] {
      std::string bottom = s.Row(bottomRow);
      return bottom.find_first_not_of(' ') != std::string::npos;
    };
    if (!s.WaitUntil([&] { return s.HasText(first) && bottomShown(); })) Fail(s, "no first screen");
    figures["first_ms"].push_back(Since(start));
    s.Settle();

    double cpu0 = s.CpuSeconds();
    auto idleStart = Clock::now();
    while (Since(idleStart) < idleSeconds * 1000) s.ReadOnce(100);
    double idle = s.CpuSeconds() - cpu0;
    figures["idle_cpu_pct"].push_back(100.0 * idle / idleSeconds);

    const int downs = 20, pages = 10;
    long b0 = s.bytes;
    long lineBytes = 0;  // the lines that came in, as their text
    for (int i = 0; i < downs; ++i) {
      s.Cursor('B');
      s.Settle();
      lineBytes += s.LastLineLength();
    }
    figures["bytes_down"].push_back(static_cast<double>(s.bytes - b0) / downs);
    figures["bytes_down_beyond_line"].push_back(static_cast<double>(s.bytes - b0 - lineBytes) /
                                                downs);
    b0 = s.bytes;
    for (int i = 0; i < pages; ++i) {
      s.Send("\x1b[6~");
      s.Settle();
    }
    figures["bytes_pgdn"].push_back(static_cast<double>(s.bytes - b0) / pages);

    figures["pss_kib"].push_back(s.PssKib());
    if (most) {
      // most takes the first q to clear a message such as "End of buffer."
      s.Send("q");
      s.Settle();
      s.Send("q");
      figures["peak_rss_kib"].push_back(static_cast<double>(s.Finish()));
      continue;
    }
    // Back to the top, then a search for a text that is nowhere in the document.
    if (kivo)
      s.Cursor('H');
    else
      s.Send("g");
    if (!s.WaitUntil([&] { return s.HasText(first); })) Fail(s, "not back at the top");
    s.Settle();
    s.Send("/" + missing);
    if (!s.WaitUntil([&] {
          std::string bottom = s.Row(bottomRow);
          std::string upper = missing;
          for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
          return bottom.find(missing) != std::string::npos ||
                 bottom.find(upper) != std::string::npos;
        }))
      Fail(s, "no search prompt");
    s.Settle();
    auto searchStart = Clock::now();
    s.Send("\r");
    if (!s.WaitUntil([&] { return s.HasText("not found"); })) Fail(s, "no not-found message");
    figures["search_ms"].push_back(Since(searchStart));
    // The viewer shows its message for up to 2 seconds and empties the type-ahead first.
    if (kivo && !s.WaitUntil([&] { return !s.HasText("not found"); }))
      Fail(s, "the not-found message stayed");
    s.Settle();

    auto endStart = Clock::now();
    if (kivo)
      s.Cursor('F');
    else
      s.Send("G");
    if (!s.WaitUntil([&] { return s.HasText(last); })) Fail(s, "no last line");
    figures["end_ms"].push_back(Since(endStart));
    s.Settle();

    s.Send(kivo ? "\x1b" : "q");
    figures["peak_rss_kib"].push_back(static_cast<double>(s.Finish()));
  }
  for (const auto& [name, values] : figures) printf("%s %.2f\n", name.c_str(), Median(values));
  return 0;
}
