// The host DOS services. A host error in a run-time file service ends the run through
// Runtime::Fail with the DOS failure text; the guarded services answer through results only.
#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/append_mark.h"
#include "platform/dos_names.h"
#include "platform/host/host_devices.h"
#include "platform/host/host_local_time.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_terminal.h"
#include "platform/line_input.h"

namespace kivo {

namespace {

// A name as DOS takes it, in the 80 bytes of its path buffer: at most 79 characters, and no
// further than a NUL.
std::string_view GuardedName(std::string_view name) {
  name = name.substr(0, std::min<size_t>(name.size(), 79));
  return name.substr(0, name.find('\0'));
}

std::string_view OpenFailure(int error) {
  switch (error) {
    case ENOENT:
      return failure::kFileNotFound;
    case ENOTDIR:
      return failure::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return failure::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return failure::kDiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
    case ENXIO:  // a FIFO without a reader, a socket
      return failure::kBadFileName;
    case ELOOP:
      return failure::kPathNotFound;
    default:
      return failure::kDeviceIoError;
  }
}

std::string_view WriteFailure(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return failure::kDiskFull;
    case EACCES:
    case EPERM:
    case EBADF:
      return failure::kPermissionDenied;
    default:
      return failure::kDeviceIoError;
  }
}

}  // namespace

struct HostDos::State {
  enum class Kind { kFile, kPrinter, kNul, kMemory };
  struct File {
    Kind kind = Kind::kFile;
    FileMode mode = FileMode::Binary;
    int fd = -1;
    PrinterJob job;
    PrinterTarget target;     // where the printer's job goes, for the failure note
    bool jobStarted = false;  // a printer's job starts at the first write
    std::string device;       // a port's name, "LPT1" .. "PRN", "COM1" .. "AUX"
    LineInput lines;          // what ReadLine has read ahead
    std::string bytes;        // a memory file's
    bool standardInput = false;  // has no time stamp of its own
  };
  DriveMap drives;
  std::string startDirectory;  // where relative printer paths are found
  std::string knownCwd;        // the working directory the drive map last followed
  std::string programDosPath;
  std::string programHostPath;
  bool programKnown = false;  // programDevice and programInode identify the executable
  dev_t programDevice = 0;
  ino_t programInode = 0;
  std::map<int, File> files;
  std::vector<FoundFile> found;  // what the last FindFirstFile matched
  size_t foundNext = 0;
  int nextHandle = 1;
  int printerTimeoutMilliseconds = kPrinterTimeoutMilliseconds;
  // Standard input as a text to view (a pipe or a file; -1 when it is a terminal or a
  // device), and the file a pipe's bytes were spooled into, so that it reads by position.
  int standardInput = -1;
  int spool = -1;
};

namespace {

// The name that stands for standard input in a file viewer's list, and the name it shows.
constexpr std::string_view kStandardInputName = "-";
constexpr std::string_view kStandardInputShown = "(standard input)";

}  // namespace

int TakeStandardInput() {
  struct stat st;
  if (isatty(STDIN_FILENO) || fstat(STDIN_FILENO, &st) != 0 ||
      !(S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode)))
    return -1;
  const int text = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (text >= 0 && isatty(STDOUT_FILENO)) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
      dup2(tty, STDIN_FILENO);
      close(tty);
    }
  }
  return text;
}

namespace {

// A pipe's bytes, all of them, into an unnamed temporary file; -1 when none can be made.
int SpoolPipe(int from) {
  const char* folder = std::getenv("TMPDIR");
  int spool = open(folder != nullptr && *folder != '\0' ? folder : "/tmp",
                   O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spool < 0) spool = open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spool < 0) return -1;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(spool, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        close(spool);
        return -1;
      }
      done += w;
    }
  }
  return spool;
}

}  // namespace

HostDos::HostDos(Runtime& runtime, int argc, char** argv)
    : runtime_(runtime), state_(std::make_unique<State>()) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandTail_ += ' ';
    commandTail_ += argv[i];
    commandWords_ += argv[i];
    commandWords_ += '\0';
  }
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A file-size limit makes the write fail (EFBIG, "Disk full") instead of ending the run.
  sigaction(SIGXFSZ, &ignore, nullptr);

  char cwd[PATH_MAX];
  std::string current = getcwd(cwd, sizeof cwd) ? cwd : "/";
  state_->startDirectory = current;
  state_->knownCwd = current;
  state_->drives = ReadDriveMap(std::getenv("KIVO_DRIVES"), current);

  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    state_->programHostPath.assign(exe, static_cast<size_t>(n));
  } else if (argc > 0 && argv[0]) {
    char resolved[PATH_MAX];
    if (realpath(argv[0], resolved)) state_->programHostPath = resolved;
  }
  struct stat self;
  if (stat("/proc/self/exe", &self) == 0 ||
      (!state_->programHostPath.empty() && stat(state_->programHostPath.c_str(), &self) == 0)) {
    state_->programKnown = true;
    state_->programDevice = self.st_dev;
    state_->programInode = self.st_ino;
  }
  if (!state_->programHostPath.empty()) {
    state_->programDosPath = DosPathOf(state_->drives, state_->programHostPath);
    if (state_->programDosPath.empty()) {
      // No drive maps the executable: its directory becomes a drive of its own.
      std::string directory = state_->programHostPath.substr(0, state_->programHostPath.rfind('/'));
      if (directory.empty()) directory = "/";
      if (MapFreeDrive(state_->drives, directory) != 0)
        state_->programDosPath = DosPathOf(state_->drives, state_->programHostPath);
    }
  }
}

HostDos::~HostDos() {
  for (auto& [handle, file] : state_->files) {
    if (file.kind == State::Kind::kPrinter) FinishPrinterJob(file.job);
    if (file.fd >= 0) close(file.fd);
  }
  if (state_->spool >= 0) close(state_->spool);
  if (state_->standardInput >= 0) close(state_->standardInput);
}

void HostDos::FollowWorkingDirectory() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd) || state_->knownCwd == cwd) return;
  state_->knownCwd = cwd;
  kivo::FollowWorkingDirectory(state_->drives, state_->knownCwd);
}

std::string HostDos::HostPath(std::string_view dosName) {
  FollowWorkingDirectory();
  HostLocation location = LocateHostPath(state_->drives, dosName);
  return location.status == PathStatus::kFound ? location.hostPath : std::string();
}

std::string HostDos::DosPath(std::string_view hostPath) {
  FollowWorkingDirectory();
  return DosPathOf(state_->drives, std::string(hostPath));
}

void HostDos::FileWords(std::string& words, std::string& rest) {
  // "-" is standard input (FindFirstFile finds it only when it is a pipe or a file).
  SplitFileWords(
      commandWords_,
      [this](std::string_view w) { return w == kStandardInputName || FileExists(w); }, words,
      rest);
  if (!words.empty() || state_->standardInput < 0) return;
  // Nothing named, only options, and a text on standard input: that text is the list.
  for (size_t at = 0; at < commandWords_.size(); at = commandWords_.find('\0', at) + 1)
    if (commandWords_[at] != '-' && commandWords_[at] != '/') return;
  words.assign(kStandardInputName.data(), kStandardInputName.size() + 1);
}

bool HostDos::FileExists(std::string_view name) {
  std::string_view cut = GuardedName(name);
  if (cut.empty() || HasWildcard(cut)) return false;
  FollowWorkingDirectory();
  std::string directory;
  if (!DeviceName(cut, &directory).empty())
    return LocateDirectory(state_->drives, directory) == PathStatus::kFound;
  HostLocation location = LocateHostPath(state_->drives, cut);
  if (location.status != PathStatus::kFound || !location.exists) return false;
  // Only a regular file is a file: a FIFO, a terminal or /dev/zero is never read as one.
  struct stat st;
  if (stat(location.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Opened for reading and closed at once, without waiting for anything.
  int fd = open(location.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool HostDos::IsCopyTarget(std::string_view name) {
  std::string_view cut = GuardedName(name);
  if (cut.empty() || HasWildcard(cut)) return false;
  FollowWorkingDirectory();
  std::string directory;
  if (!DeviceName(cut, &directory).empty())
    return LocateDirectory(state_->drives, directory) == PathStatus::kFound;
  HostLocation location = LocateHostPath(state_->drives, cut);
  if (location.status != PathStatus::kFound) return false;
  if (!location.exists) return true;  // a new file in an existing directory
  // stat follows links, so a symbolic link, a hard link, a linked folder or another drive
  // letter all reach the same file; a link that leads nowhere is no target.
  struct stat st;
  if (stat(location.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (state_->programKnown && st.st_dev == state_->programDevice &&
      st.st_ino == state_->programInode)
    return false;
  // Nor a file the program is reading: the file being viewed, under any of its names.
  for (const auto& [handle, file] : state_->files) {
    struct stat open;
    if (file.kind == State::Kind::kFile &&
        (file.mode == FileMode::Binary || file.mode == FileMode::Input) &&
        fstat(file.fd, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino)
      return false;
  }
  return true;
}

std::string HostDos::GetCurrentDrive() {
  FollowWorkingDirectory();
  return std::string(1, state_->drives.currentDrive);
}

std::string HostDos::GetCurrentDirectory(std::string_view drive) {
  int number = DriveNumber(drive);
  if (number < 0) return {};
  FollowWorkingDirectory();
  char letter = number == 0 ? state_->drives.currentDrive : static_cast<char>('A' + number - 1);
  return DosCurrentDirectory(state_->drives, letter);
}

void HostDos::SetCurrentDrive(std::string_view drive) {
  if (drive.empty()) return;
  int number = DriveNumber(drive);
  if (number <= 0) return;
  char letter = static_cast<char>('A' + number - 1);
  FollowWorkingDirectory();
  auto root = state_->drives.roots.find(letter);
  if (root == state_->drives.roots.end() || letter == state_->drives.currentDrive) return;
  // The process moves to the drive's remembered directory, else to its root. A drive whose
  // root cannot be entered is still selected, as DOS selects a drive without reading it.
  std::vector<std::string>& directory = state_->drives.currentDirectory[letter];
  if (chdir(JoinHostPath(root->second, directory).c_str()) != 0) {
    directory.clear();
    if (chdir(root->second.c_str()) != 0) {
      // Nothing to enter: the working directory stays, and knownCwd keeps the map from
      // following it back to the drive it belongs to.
    }
  }
  state_->drives.currentDrive = letter;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) state_->knownCwd = cwd;
}

bool HostDos::DirectoryExists(std::string_view path) {
  std::string_view cut = GuardedName(path);
  if (cut.empty() || HasWildcard(cut)) return false;
  if (cut == "\\") return true;
  FollowWorkingDirectory();
  if (cut.size() >= 2 && cut[1] == ':' &&
      (cut.size() == 2 || (cut.size() == 3 && cut[2] == '\\'))) {
    // The drive test: a mapped letter is a drive, whether or not its directory is there.
    int number = DriveNumber(cut);
    return number > 0 && state_->drives.roots.count(static_cast<char>('A' + number - 1)) != 0;
  }
  if (cut.back() == '\\' || cut.back() == '/') return false;
  // Any other form is a directory search, which a root does not answer ("/", "C:/").
  HostLocation location = LocateHostPath(state_->drives, cut);
  if (location.status != PathStatus::kFound || !location.exists || location.rootForm) return false;
  struct stat st;
  return stat(location.hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// A host name that a DOS path can hold as one level and that opens as itself: no character
// DOS refuses, no separator, no drive colon, no final "." (which a level drops), no device.
bool OpensAsItself(const std::string& hostName) {
  for (char c : hostName)
    if (RefusedNameCharacter(c) || c == '\\' || c == '/' || c == ':') return false;
  return !hostName.empty() && hostName.back() != '.' && DeviceName(hostName).empty();
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FoundFile Found(const DirectoryEntry& entry) {
  FoundFile f;
  f.name = OpensAsItself(entry.hostName) ? entry.hostName : entry.dosName;
  if (f.name != entry.hostName) f.shownName = entry.hostName;
  return f;
}

}  // namespace

bool HostDos::FindFirstFile(std::string_view pattern, FoundFile& found) {
  state_->found.clear();
  state_->foundNext = 0;
  std::string_view cut = GuardedName(pattern);
  if (cut == kStandardInputName) {
    if (state_->standardInput < 0) return false;
    state_->found.push_back({std::string(cut), std::string(kStandardInputShown)});
    return FindNextFile(found);
  }
  FollowWorkingDirectory();
  size_t slash = cut.find_last_of("\\/");
  size_t split = slash != std::string_view::npos    ? slash + 1
                 : cut.size() >= 2 && cut[1] == ':' ? 2
                                                    : 0;
  std::string_view directory = cut.substr(0, split);
  std::string_view name = cut.substr(split);
  if (name.empty() || LocateDirectory(state_->drives, directory) != PathStatus::kFound)
    return false;
  // The folder without its final separator, except a root's own ("\", "C:\").
  std::string folder(directory);
  bool rootOnly = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
  if (!folder.empty() && !rootOnly && (folder.back() == '\\' || folder.back() == '/'))
    folder.pop_back();
  HostLocation where = LocateHostPath(state_->drives, folder);
  if (where.status != PathStatus::kFound) return false;
  std::vector<DirectoryEntry> entries = ListDirectory(where.hostPath);
  if (!HasWildcard(name)) {
    // One file, as an open would find it: long names and any letter case.
    HostLocation file = LocateHostPath(state_->drives, cut);
    if (file.status != PathStatus::kFound || !file.exists || !IsRegularFile(file.hostPath))
      return false;
    std::string hostName = file.hostPath.substr(file.hostPath.rfind('/') + 1);
    for (const DirectoryEntry& e : entries)
      if (e.hostName == hostName && DeviceName(e.dosName).empty())
        state_->found.push_back(Found(e));
  } else {
    for (const DirectoryEntry& e : entries) {
      if (e.hostName[0] == '.' || !MatchesDosPattern(name, e.dosName)) continue;
      // A file named like a device cannot be opened by a DOS path: it would open the device.
      if (!DeviceName(e.dosName).empty()) continue;
      if (IsRegularFile(JoinHostPath(where.hostPath, {e.hostName})))
        state_->found.push_back(Found(e));
    }
  }
  return FindNextFile(found);
}

bool HostDos::FindNextFile(FoundFile& found) {
  if (state_->foundNext >= state_->found.size()) return false;
  found = state_->found[state_->foundNext++];
  return true;
}

void HostDos::GetDosVersion(int16_t& major, int16_t& minor) {
  major = 6;
  minor = 22;
}

void HostDos::SetExitCode(int16_t code) {
  exitCode_ = code & 0xFF;
}

void HostDos::ShowBeforeSlowStep(bool longStepsOnly) {
  if (terminal_ != nullptr) terminal_->ShowBeforeSlowStep(longStepsOnly);
}

void HostDos::ShowBeforeOpen() {
  if (terminal_ != nullptr) terminal_->ShowBeforeOpen();
}

std::string HostDos::GetProgramPath() {
  return state_->programDosPath;
}

int HostDos::Open(std::string_view name, FileMode mode) {
  // The program's own path opens the running executable, however deep the host put it;
  // every other name is cut as DOS cuts it.
  const bool reading = mode == FileMode::Binary || mode == FileMode::Input;
  if (reading)
    ShowBeforeOpen();
  else
    ShowBeforeSlowStep();
  const bool self =
      reading && !state_->programDosPath.empty() && UpperAscii(name) == state_->programDosPath;
  if (!self) name = GuardedName(name);
  FollowWorkingDirectory();
  State::File file;
  file.mode = mode;
  if (reading && name == kStandardInputName && state_->standardInput >= 0)
    return OpenStandardInput(mode);
  std::string directory;
  std::string device = DeviceName(name, &directory);
  if (!device.empty()) {
    // A device opens in any directory that exists; a printer's job starts at its first write.
    PathStatus where = LocateDirectory(state_->drives, directory);
    if (where == PathStatus::kBadName)
      runtime_.Fail(failure::kBadFileName, kMainModule, file_place::kOpen);
    if (where != PathStatus::kFound)
      runtime_.Fail(failure::kPathNotFound, kMainModule, file_place::kOpen);
    file.kind = device == "NUL" ? State::Kind::kNul : State::Kind::kPrinter;
    file.device = device;
  } else {
    if (name.empty() || HasWildcard(name))
      runtime_.Fail(failure::kBadFileName, kMainModule, file_place::kOpen);
    std::string hostPath;
    if (self) {
      // The running executable, whatever the mapping shows now.
      hostPath = "/proc/self/exe";
      if (access(hostPath.c_str(), R_OK) != 0) hostPath = state_->programHostPath;
    } else {
      HostLocation location = LocateHostPath(state_->drives, name);
      if (location.status == PathStatus::kBadName)
        runtime_.Fail(failure::kBadFileName, kMainModule, file_place::kOpen);
      if (location.status != PathStatus::kFound)
        runtime_.Fail(failure::kPathNotFound, kMainModule, file_place::kOpen);
      hostPath = location.hostPath;
    }
    struct stat st;
    if (stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      runtime_.Fail(failure::kPermissionDenied, kMainModule, file_place::kOpen);
    // Opened without waiting (a FIFO, a terminal line) and then taken only when it is a
    // regular file: nothing but a file is read or written through a DOS file name.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
      case FileMode::Binary:
      case FileMode::Input:
        flags |= O_RDONLY;
        break;
      case FileMode::Output:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
      case FileMode::Append:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    int fd = open(hostPath.c_str(), flags, 0666);
    if (fd < 0 && mode == FileMode::Append && errno == EACCES)
      fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) runtime_.Fail(OpenFailure(errno), kMainModule, file_place::kOpen);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      runtime_.Fail(failure::kBadFileName, kMainModule, file_place::kOpen);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd = fd;
    if (mode == FileMode::Append) {
      // The file is cut where writing starts (append_mark.h).
      off_t size = lseek(fd, 0, SEEK_END);
      if (size > 0) {
        off_t from = AppendMarkFrom(size);
        char tail[kAppendMarkWindow];
        ssize_t got = pread(fd, tail, static_cast<size_t>(size - from), from);
        ssize_t mark = AppendMarkIn(tail, got);
        if (mark < got && ftruncate(fd, from + mark) != 0) {
          int error = errno;
          close(fd);
          runtime_.Fail(WriteFailure(error), kMainModule, file_place::kOpen);
        }
      }
      lseek(fd, 0, SEEK_END);
    }
  }
  int handle = state_->nextHandle++;
  state_->files[handle] = std::move(file);
  return handle;
}

void HostDos::SetStandardInput(int fd) {
  if (state_->standardInput >= 0) close(state_->standardInput);
  state_->standardInput = fd;
}

int HostDos::OpenStandardInput(FileMode mode) {
  if (state_->spool < 0) {
    struct stat st;
    // A file is read where it lies; a pipe's bytes are kept in a file that reads by position.
    if (fstat(state_->standardInput, &st) == 0 && S_ISREG(st.st_mode)) {
      state_->spool = fcntl(state_->standardInput, F_DUPFD_CLOEXEC, 3);
    } else {
      state_->spool = SpoolPipe(state_->standardInput);
    }
    if (state_->spool < 0) runtime_.Fail(failure::kDeviceIoError, kMainModule, file_place::kOpen);
  }
  State::File file;
  file.mode = mode;
  file.standardInput = true;
  file.fd = fcntl(state_->spool, F_DUPFD_CLOEXEC, 3);
  if (file.fd < 0) runtime_.Fail(failure::kTooManyFiles, kMainModule, file_place::kOpen);
  int handle = state_->nextHandle++;
  state_->files[handle] = std::move(file);
  return handle;
}

int HostDos::OpenMemoryFile(std::string bytes) {
  State::File file;
  file.kind = State::Kind::kMemory;
  file.bytes = std::move(bytes);
  int handle = state_->nextHandle++;
  state_->files[handle] = std::move(file);
  return handle;
}

int32_t HostDos::Length(int handle) {
  auto it = state_->files.find(handle);
  if (it == state_->files.end())
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kHandle);
  if (it->second.kind == State::Kind::kMemory)
    return static_cast<int32_t>(std::min<size_t>(it->second.bytes.size(), INT32_MAX));
  if (it->second.kind != State::Kind::kFile) return 0;
  struct stat st;
  if (fstat(it->second.fd, &st) != 0)
    runtime_.Fail(failure::kDeviceIoError, kMainModule, file_place::kRead);
  return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

uint32_t HostDos::FileTime(int handle) {
  auto it = state_->files.find(handle);
  if (it == state_->files.end())
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kHandle);
  struct stat st;
  if (it->second.kind != State::Kind::kFile || it->second.standardInput ||
      fstat(it->second.fd, &st) != 0)
    return 0;
  const int64_t changed = st.st_mtime;
  const CivilTime local = CivilFromSeconds(changed + LocalTimeOffset(changed));
  // DOS dates run from 1980 to 2107.
  const uint32_t year = static_cast<uint32_t>(std::clamp<int64_t>(local.year, 1980, 2107) - 1980);
  const uint32_t date =
      year << 9 | static_cast<uint32_t>(local.month) << 5 | static_cast<uint32_t>(local.day);
  const uint32_t time =
      static_cast<uint32_t>(local.hour << 11 | local.minute << 5 | local.second / 2);
  return date << 16 | time;
}

int32_t HostDos::ReadAt(int handle, int32_t position, char* buffer, int32_t count) {
  return ReadAtLong(handle, position, buffer, count);
}

int32_t HostDos::ReadAtLong(int handle, int64_t position, char* buffer, int32_t count) {
  ShowBeforeSlowStep(true);
  auto it = state_->files.find(handle);
  if (it == state_->files.end())
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kHandle);
  if (position < 1 || count < 0)
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kRead);
  State::File& file = it->second;
  if (file.kind == State::Kind::kMemory) {
    size_t start = static_cast<size_t>(position - 1);
    if (start >= file.bytes.size()) return 0;
    size_t n = std::min(file.bytes.size() - start, static_cast<size_t>(count));
    std::copy_n(file.bytes.data() + start, n, buffer);
    return static_cast<int32_t>(n);
  }
  if (file.kind != State::Kind::kFile || count == 0) return 0;
  int32_t total = 0;
  while (total < count) {
    ssize_t n = pread(file.fd, buffer + total, static_cast<size_t>(count - total),
                      static_cast<off_t>(position - 1) + total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) runtime_.Fail(failure::kDeviceIoError, kMainModule, file_place::kRead);
    if (n == 0) break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

bool HostDos::ReadLine(int handle, std::string& line) {
  auto it = state_->files.find(handle);
  if (it == state_->files.end())
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kHandle);
  State::File& file = it->second;
  if (file.kind != State::Kind::kFile) return false;
  return file.lines.Next(line, [&](std::string& pending) {
    char chunk[4096];
    for (;;) {
      ssize_t n = read(file.fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) runtime_.Fail(failure::kDeviceIoError, kMainModule, file_place::kRead);
      pending.append(chunk, static_cast<size_t>(n));
      return n != 0;
    }
  });
}

void HostDos::Write(int handle, std::string_view bytes) {
  ShowBeforeSlowStep();
  auto it = state_->files.find(handle);
  if (it == state_->files.end())
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kHandle);
  State::File& file = it->second;
  if (file.mode == FileMode::Input)
    runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kWrite);
  switch (file.kind) {
    case State::Kind::kNul:
      return;
    case State::Kind::kMemory:  // read only
      runtime_.Fail(failure::kIllegalFunctionCall, kMainModule, file_place::kWrite);
      return;
    case State::Kind::kPrinter:
      if (!file.jobStarted) {
        file.jobStarted = true;
        file.target = PrinterTargetFor(file.device, state_->startDirectory);
        if (!StartPrinterJob(file.target, file.job, state_->printerTimeoutMilliseconds))
          FailPrinter(PrinterFailureNote(file.device, file.target, file.job.problem),
                      file_place::kWrite);
      }
      if (!WritePrinterJob(file.job, bytes)) {
        std::string problem = file.job.problem;
        FinishPrinterJob(file.job);
        file.job.problem = problem;
        FailPrinter(PrinterFailureNote(file.device, file.target, file.job.problem),
                    file_place::kWrite);
      }
      return;
    case State::Kind::kFile:
      break;
  }
  while (!bytes.empty()) {
    ssize_t n = write(file.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) runtime_.Fail(WriteFailure(errno), kMainModule, file_place::kWrite);
    if (n == 0) runtime_.Fail(failure::kDiskFull, kMainModule, file_place::kWrite);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void HostDos::Close(int handle) {
  auto it = state_->files.find(handle);
  if (it == state_->files.end()) return;
  // Closing what was only read is quick; a close that ends writing (a printer job's end) can
  // take time.
  if (it->second.mode != FileMode::Input && it->second.mode != FileMode::Binary)
    ShowBeforeSlowStep();
  State::File file = std::move(it->second);
  state_->files.erase(it);
  bool ok = true;
  if (file.kind == State::Kind::kPrinter) ok = FinishPrinterJob(file.job);
  if (file.fd >= 0 && close(file.fd) != 0 && file.mode != FileMode::Input &&
      file.mode != FileMode::Binary)
    runtime_.Fail(failure::kDiskFull, kMainModule, file_place::kClose);
  if (!ok)
    FailPrinter(PrinterFailureNote(file.device, file.target, file.job.problem), file_place::kClose);
}

void HostDos::CloseAll() {
  // Everything is closed before a printer's failure is reported.
  std::optional<std::string> failed;
  for (auto& [handle, file] : state_->files) {
    if (file.kind == State::Kind::kPrinter && !FinishPrinterJob(file.job) && !failed)
      failed = PrinterFailureNote(file.device, file.target, file.job.problem);
    if (file.fd >= 0) close(file.fd);
  }
  state_->files.clear();
  if (failed) FailPrinter(*failed, file_place::kClose);
}

void HostDos::SetPrinterTimeout(int milliseconds) {
  state_->printerTimeoutMilliseconds = milliseconds;
}

void HostDos::FailPrinter(std::string note, uint16_t place) {
  failureNote_ = std::move(note);
  runtime_.Fail(failure::kDeviceTimeout, kMainModule, place);
}

}  // namespace kivo
