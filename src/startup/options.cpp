// The first half of the configuration step: the option string from the defaults slot and the
// command tail, its tokens applied left to right, and the usage text that ends the run.
// Tokens from the defaults slot always come before those of the command tail.
#include "startup/options.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "document/attached_document.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "program/slot_fields.h"
#include "startup/settings.h"
#include "startup/slots.h"
#include "text/number.h"

namespace kivo {

namespace {

constexpr int kTokenSlots = 8;  // slot 0 holds the unsplit remainder
constexpr std::string_view kVersion = "\1 1.0.0\n";

std::string_view SkipBlanks(std::string_view s) {
  const size_t start = s.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

std::string_view TrimBlanks(std::string_view s) {
  s = SkipBlanks(s);
  return s.substr(0, s.find_last_not_of(' ') + 1);  // npos + 1 is 0: nothing left
}

// The tail as DOS hands it over, cut before the first CR or NUL, leading blanks removed and
// a-z in capitals (no other character changes).
std::string CommandTailText(std::string_view text) {
  return UpperAscii(SkipBlanks(text.substr(0, text.find_first_of(std::string_view("\r\0", 2)))));
}

bool OnlyAsterisks(const std::string& token) {
  return !token.empty() && token.find_first_not_of('*') == std::string::npos;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The usage text, '\1' standing for the program's name.
constexpr std::string_view kUsageHead =
    "\1 file viewer, made by the KIVO project.  Command syntax:\n";
constexpr std::string_view kUsageViewer =
    "  KIVO [ filespec | @filename ] [ /line ] [ /Pport ] [ /-I ] \n"
    "    [ /MONO | /-MONO | /COLOR | /-COLOR ][ /? ]\n"
    "where:\n"
    "  filespec is the name of the file you want to view.  Can include drive\n"
    "         and path information if desired.  Defaults to every *.DOC, *.TXT,\n"
    "         and *.BAT file in the default subdirectory\n";
constexpr std::string_view kUsageAttached =
    "  \1 [ /line ] [ /MONO | /-MONO | /COLOR | /-COLOR ] \n"
    "    [ /Pport ] [ /-I ] [ /? ]\n"
    "where:\n";
constexpr std::string_view kUsageOptions =
    "  /line  says to put the given line number at the top of the screen.\n"
    "         Defaults to /1\n"
    "  /Pport is the printer location.  Normally Defaults to /PLPT1: \n"
    "         Default can be overwritten by CONFIGQZ.EXE or KIVO.INI file\n"
    "  /-I    skip reading KIVO.INI file if one found (see KIVOINIT.DOC)\n"
    "  /MONO or /-COLOR  forces monochrome mode\n"
    "  /-MONO or /COLOR  switches to color mode and is typically the default,\n"
    "         CONFIGQZ-able\n"
    "  /? or /HELP or HELP gives you this syntactical help\n"
    "\n"
    "Once you're in the program, press F1 to see a list of key options.\n";

void PrintUsage(Program& p) {
  Machine& m = p.machine;
  PrintLines(m, kUsageHead, p.programName);
  PrintLines(m, p.view.documentBase == 0 ? kUsageViewer : kUsageAttached, p.programName);
  PrintLines(m, kUsageOptions);
}

void EndWith(Program& p, int16_t exitCode) {
  p.machine.dos.SetExitCode(exitCode);
  p.machine.runtime.EndProgram();
}

// "--HELP" and "--VERSION" among the tail's words, handled before the token rules so that
// they never count as a file specification, wherever they stand. --HELP prints the usage
// variant that "/?" would print in its place: the short one after a "." token, in the
// defaults slot or earlier on the command line.
void HandleLongOptions(Program& p, std::string_view defaults, std::string_view tail) {
  std::string tokens[kTokenSlots];
  SplitTokens(defaults, " ", tokens, kTokenSlots);
  bool dotBefore = false;
  for (int i = 1; i < kTokenSlots; ++i)
    if (tokens[i] == ".") dotBefore = true;
  for (std::string_view rest = SkipBlanks(tail); !rest.empty();) {
    const std::string_view word = rest.substr(0, rest.find(' '));
    rest = SkipBlanks(rest.substr(word.size()));
    if (word == "--VERSION") {
      PrintLines(p.machine, kVersion, p.programName);
      EndWith(p, 0);
    }
    if (word == "--HELP") {
      if (dotBefore) p.view.documentBase = -1;
      PrintUsage(p);
      EndWith(p, 0);
    }
    if (word == ".") dotBefore = true;
  }
}

}  // namespace

void SplitTokens(std::string_view text, std::string_view delimiter, std::string* slots, int count) {
  std::string_view rest = TrimBlanks(text);
  for (int i = 1; i < count; ++i) {
    const size_t at = rest.find(delimiter);
    slots[i] = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view()
                                        : SkipBlanks(rest.substr(at + delimiter.size()));
  }
  if (count > 0) slots[0] = rest;
}

void LoadConfiguration(Program& p) {
  p.listFileName.clear();
  p.view.documentBase = 0;
  p.view.startLine = 1;
  p.skipSettingsFile = false;
  p.monoRequested = false;
  p.printer.AFTERF = "\x0c";
  p.printer.AFTERP = "\x0c";
  p.printer.port = "LPT1:";
  p.printer.INITT.clear();
  p.printer.INITW.clear();

  std::string defaults = DefaultsFromSlot(p.slots.defaults);
  // A file viewer on a host takes the words that name existing files (what a shell makes of
  // "kivo *.log") as its list before the token rules; the rules see the rest.
  std::string tail = p.machine.dos.CommandTail();
  p.machine.dos.FileWords(p.fileWords, tail);
  if (!p.fileWords.empty() && !IsFileViewer(p)) {
    p.fileWords.clear();
    tail = p.machine.dos.CommandTail();
  }
  tail = CommandTailText(tail);
  HandleLongOptions(p, defaults, tail);

  std::string tokens[kTokenSlots];
  // The first tokens are the defaults slot's, which a document's maker wrote.
  SplitTokens(defaults, " ", tokens, kTokenSlots);
  int slotTokens = 0;
  for (int i = 1; i < kTokenSlots; ++i)
    if (!tokens[i].empty()) ++slotTokens;
  SplitTokens(defaults + " " + tail, " ", tokens, kTokenSlots);
  for (int i = 1; i < kTokenSlots; ++i) {
    std::string& token = tokens[i];
    if (!token.empty() && token[0] == '-') token[0] = '/';
    if (token.empty() || OnlyAsterisks(token)) continue;
    if (token == "/?" || token == "/HELP" || token == "HELP") {
      PrintUsage(p);
      EndWith(p, 0);
    }
    if (token == "/MONO" || token == "/-COLOR") {
      p.monoRequested = true;
    } else if (token == "/-MONO" || token == "/COLOR") {
      p.monoRequested = false;
    } else if (StartsWith(token, "/P")) {
      // A document may choose only a printer device; a file or folder there is ignored. The
      // user's own command line may name a file.
      if (i > slotTokens || IsPrinterPortName(token.substr(2))) p.printer.port = token.substr(2);
    } else if (Number n = ReadNumber(std::string_view(token).substr(1));
               token[0] == '/' && n.sign > 0) {
      p.view.startLine = n.rounded;
    } else if (token == ".") {
      p.view.documentBase = -1;
    } else if (token == "/-I") {
      p.skipSettingsFile = true;
    } else if (token[0] == '@') {
      p.listFileName = token.substr(1);
    } else if (p.fileSpec.empty()) {
      p.fileSpec = token;
    } else {
      PrintLines(p.machine, "Unexpected parameter \"\1\"\n", token);
      p.machine.dos.SetExitCode(1);
      PrintUsage(p);
      p.machine.runtime.EndProgram();
    }
  }

  LoadSettings(p);
}

}  // namespace kivo
