// Runs DOS programs in a headless DOSBox: a fresh directory as drive C:, a batch file, its
// own configuration, and HOME pointed at the temporary directory so that nothing of the
// user's is read or written. Results come back as the files the run left on C:.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kivo::dostest {

// DOS name in capitals -> bytes; a name may hold folders ("SUB/A.TXT"), and one that ends in
// "/" is an empty folder.
using Files = std::map<std::string, std::string>;

// Copies files to C:, runs the batch lines there, and returns every file of C: afterwards.
// Drive A: is an empty floppy drive. A batch line longer than DOS takes (127 characters) is
// refused with an exception: DOS would cut it, and a cut KEYFEED line feeds no keys.
// A run that does not end within timeoutSeconds is stopped; the result then holds "TIMEOUT".
// machine is DOSBox's machine type: svga_s3 (a VGA), hercules (monochrome), ...; cycles is
// DOSBox's CPU speed: "max", or "fixed 3000" (3,000 instructions a millisecond of emulated
// time, about a 386) for figures of emulated time.
Files RunInDosbox(const Files& files, const std::vector<std::string>& batch,
                  const std::string& machine = "svga_s3", int timeoutSeconds = 60,
                  const std::string& cycles = "max");

// The KEYFEED line of options ("/N /F") and items. DOS gives a program at most 126
// characters of command line: items past that go to files["KEYS.TXT"], named as @KEYS.TXT.
std::string KeyFeedLine(const std::string& options, const std::vector<std::string>& items,
                        Files& files);

// A file of the DOS build (KIVO.EXE, keyfeed.exe, ...), "" when it is not there.
std::string DosBuildFile(const std::string& name);
// text attached to a DOS viewer image of the build (kivo-image.exe unless image names
// another) by configqz make with the name slot KIVO and the further options given.
std::string MakeDosDocument(const std::string& text, const std::string& options = "",
                            const std::string& image = "kivo-image.exe");

// Batch lines that write the exit code of the command before them to file: IF ERRORLEVEL n
// holds for every code of n or more, so each n up to 255 sets RC in turn.
std::vector<std::string> ExitCodeLines(const std::string& file);

// A text screen dumped by KEYFEED: 16-bit columns and rows, then character and attribute
// of every cell, row by row. Rows and columns count from 1.
struct Screen {
  int columns = 0;
  int rows = 0;
  std::string cells;
  std::string Row(int row) const;  // the characters, trailing blanks removed
  std::string Text() const;        // every row, each ended by "\n"
  uint8_t Attribute(int row, int column) const;
  uint8_t Character(int row, int column) const;
};
Screen ParseScreen(const std::string& dump);

// BIOS key words for KEYFEED: scan code and character.
inline constexpr char kDown[] = "5000";
inline constexpr char kPgDn[] = "5100";
inline constexpr char kEnd[] = "4F00";
inline constexpr char kEsc[] = "011B";
inline constexpr char kEnter[] = "1C0D";
inline constexpr char kRight[] = "4D00";
inline constexpr char kAltE[] = "1200";
inline constexpr char kAltD[] = "2000";
inline constexpr char kAltJ[] = "2400";
inline constexpr char kAltP[] = "1900";
inline constexpr char kCtrlF[] = "2106";
inline constexpr char kSlash[] = "352F";
inline constexpr char kF3[] = "3D00";

// The bytes of a file of the host, "" when it cannot be read.
std::string ReadFile(const std::string& path);
// Text typed as KEYFEED's key words: no scan code, the character alone ("0061" for a).
std::vector<std::string> Typed(const std::string& text);
// s without the line ends and blanks that end it.
std::string Trimmed(std::string s);

}  // namespace kivo::dostest
