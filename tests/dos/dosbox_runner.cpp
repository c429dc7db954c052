// The DOSBox runner. DOSBox reads only the configuration named on its command line (and
// HOME/.dosbox, which is inside the temporary directory here); SDL draws to no window.
#include "dosbox_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kivo::dostest {

namespace fs = std::filesystem;

namespace {

// The text ends inside the [autoexec] section, because RunInDosbox appends its mount and run
// commands straight after it. A new setting has to go above that last heading, or it would be
// taken as a command.
constexpr char kConfiguration[] = R"([sdl]
fullscreen=false
output=surface
[dosbox]
memsize=16
[render]
frameskip=0
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[dos]
xms=true
ems=false
umb=true
keyboardlayout=none
[autoexec]
)";

// The longest batch line taken whole: DOS keeps 127 characters of a command line (and gives
// the program at most 126 of them after its name).
constexpr size_t kLongestCommand = 127;

// A failed open leaves the stream in a failed state, so the one test after the write covers both.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Changes ASCII letters alone, whatever the locale; "Sub/a.txt" becomes "SUB/A.TXT" with its slash
// kept.
std::string Capitals(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Runs DOSBox and waits for it; false when it had to be stopped.
bool Dosbox(const fs::path& home, const fs::path& conf, int timeoutSeconds) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The child leaves by _exit so that it neither runs the parent's exit handlers nor flushes its
    // copied stdio buffers.
    if (chdir(home.c_str()) != 0) _exit(126);
    // DOSBox writes its messages to standard output: into a file of the temporary directory,
    // which goes with it. It reads nothing.
    const int none = open("/dev/null", O_RDONLY);
    const int log = open((home / "dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (none >= 0) dup2(none, 0);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    // execl returns only when it fails, so the line after it is reached just then.
    execl(KIVO_DOSBOX, KIVO_DOSBOX, "-conf", conf.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    int status = 0;
    // WNOHANG makes waitpid return 0 while DOSBox still runs. The status is not looked at: a
    // failed start also counts as ended and shows as missing result files, not as "TIMEOUT".
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // This blocking wait reaps the killed process, so it is gone before the caller reads and
      // removes the directory.
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

// Builds the drive, RUN.BAT and the configuration in a new directory, runs DOSBox on them, and
// reads the drive back before deleting everything. The result also holds the input files and
// RUN.BAT as the run left them.
Files RunInDosbox(const Files& files, const std::vector<std::string>& batch,
                  const std::string& machine, int timeoutSeconds, const std::string& cycles) {
  char pattern[] = "/tmp/kivo-dosbox-XXXXXX";
  // mkdtemp writes the unique name over the X's, so pattern must be a writable array.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path home = pattern;
  const fs::path drive = home / "c";
  fs::create_directory(drive);
  fs::create_directory(home / "a");  // an empty floppy drive A:
  for (const auto& [name, bytes] : files) {
    // For "SUB/" the parent path is the folder SUB itself, so creating the parents makes the
    // folder and no file is written. For "DOCS/OUT.TXT" it makes DOCS first.
    const fs::path path = drive / Capitals(name);
    fs::create_directories(path.parent_path());
    if (name.back() != '/') WriteFile(path, bytes);
  }
  std::string script = "@ECHO OFF\r\n";
  for (const std::string& line : batch) {
    if (line.size() > kLongestCommand) throw std::runtime_error("batch line too long: " + line);
    script += line + "\r\n";
  }
  WriteFile(drive / "RUN.BAT", script);
  // A later section adds to the first one of its name.
  WriteFile(home / "dosbox.conf", std::string(kConfiguration) + "mount a \"" +
                                      (home / "a").string() + "\" -t floppy\nmount c \"" +
                                      drive.string() +
                                      "\"\nc:\ncall RUN.BAT\nexit\n[dosbox]\nmachine=" + machine +
                                      "\n[cpu]\ncycles=" + cycles + "\n");
  const bool ended = Dosbox(home, home / "dosbox.conf", timeoutSeconds);
  Files result;
  for (const auto& entry : fs::directory_iterator(drive))
    if (entry.is_regular_file())
      result[Capitals(entry.path().filename().string())] = ReadFile(entry.path());
  // Files left by a stopped run stay in the result beside this mark, so tests check for the mark
  // first.
  if (!ended) result["TIMEOUT"] = "";
  fs::remove_all(home);
  return result;
}

// With "/N" the line starts at 10 characters and each four-digit key adds 5: 23 keys give 125 and
// stay on the line, 24 give 130 and go to KEYS.TXT. Call this before files is passed to
// RunInDosbox. A second long list replaces the first, so one Files can carry one.
std::string KeyFeedLine(const std::string& options, const std::vector<std::string>& items,
                        Files& files) {
  std::string line = "KEYFEED" + (options.empty() ? "" : " " + options);
  std::string listed;
  for (const std::string& item : items) listed += " " + item;
  if (line.size() + listed.size() <= kLongestCommand) return line + listed;
  std::string keys;
  for (const std::string& item : items) keys += item + "\r\n";
  files["KEYS.TXT"] = keys;
  return line + " @KEYS.TXT";
}

std::string DosBuildFile(const std::string& name) {
  return ReadFile(fs::path(KIVO_DOS_DIR) / name);
}

std::string MakeDosDocument(const std::string& text, const std::string& options,
                            const std::string& image) {
  // The process number keeps test processes running side by side out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("kivo-dos-doc-" + std::to_string(getpid()));
  fs::create_directories(dir);
  WriteFile(dir / "doc.txt", text);
  // The paths are quoted for the shell, but options goes in bare so that it splits into separate
  // arguments.
  const std::string command = std::string("'") + KIVO_CONFIGQZ + "' make '" +
                              (dir / "doc.txt").string() + "' -o '" + (dir / "DOC.EXE").string() +
                              "' --viewer '" + KIVO_DOS_DIR + "/" + image + "' --name KIVO " +
                              options + " > '" + (dir / "make.log").string() + "' 2>&1";
  const bool made = std::system(command.c_str()) == 0;
  const std::string exe = made ? ReadFile(dir / "DOC.EXE") : "";
  fs::remove_all(dir);
  return exe;
}

std::vector<std::string> ExitCodeLines(const std::string& file) {
  std::vector<std::string> lines;
  // Clears any value left by an earlier use in the same batch.
  lines.push_back("SET RC=");
  for (int n = 0; n < 256; ++n)
    lines.push_back("IF ERRORLEVEL " + std::to_string(n) + " SET RC=" + std::to_string(n));
  // A redirection on an IF line would be made whether the condition holds or not.
  lines.push_back("ECHO %RC%>" + file);
  return lines;
}

std::string Screen::Row(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column)
    text += static_cast<char>(Character(row, column));
  // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Screen::Text() const {
  std::string text;
  for (int row = 1; row <= rows; ++row) text += Row(row) + "\n";
  return text;
}

// A cell takes two bytes, the character first: row 2, column 3 of 80 columns is at (80 + 2) * 2 =
// 164. An offset outside cells makes at() throw, but a column past the row's end can read the next
// row.
uint8_t Screen::Character(int row, int column) const {
  return static_cast<uint8_t>(
      cells.at(static_cast<size_t>(((row - 1) * columns + column - 1) * 2)));
}

uint8_t Screen::Attribute(int row, int column) const {
  return static_cast<uint8_t>(
      cells.at(static_cast<size_t>(((row - 1) * columns + column - 1) * 2 + 1)));
}

// The words are stored low byte first: 50 00 19 00 in hex gives 80 columns and 25 rows, which need
// 4000 bytes of cells. A short dump or a wrong size gives an empty Screen, so check rows before
// reading cells.
Screen ParseScreen(const std::string& dump) {
  Screen s;
  if (dump.size() < 4) return s;
  auto word = [&dump](size_t at) {
    return static_cast<uint8_t>(dump[at]) | static_cast<uint8_t>(dump[at + 1]) << 8;
  };
  s.columns = word(0);
  s.rows = word(2);
  s.cells = dump.substr(4);
  if (s.cells.size() != static_cast<size_t>(s.columns * s.rows * 2)) s = Screen{};
  return s;
}

// A missing file and an empty one both give "".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) {
    char word[8];
    // Without the unsigned cast, a character above 7Fh could be sign-extended and print as more
    // than two digits.
    std::snprintf(word, sizeof word, "00%02X", static_cast<unsigned char>(c));
    keys.push_back(word);
  }
  return keys;
}

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of("\r\n ") + 1);
  return s;
}

}  // namespace kivo::dostest
