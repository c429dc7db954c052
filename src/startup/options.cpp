// The first half of the configuration step: the option string from the defaults slot and the
// command tail, its tokens applied left to right, and the usage text that ends the run.
// Tokens from the defaults slot always come before those of the command tail.
#include "startup/options.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "program/slot_fields.h"
#include "startup/settings.h"
#include "startup/slots.h"

namespace kivo {

namespace {

constexpr int kTokenSlots = 8;  // slot 0 holds the unsplit remainder
constexpr char kVersion[] = " 1.0.0";
constexpr char kCredit[] = " file viewer, made by the KIVO project.";

std::string TrimLeadingBlanks(std::string_view s) {
  size_t start = s.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(s.substr(start));
}

std::string TrimBlanks(std::string_view s) {
  std::string out = TrimLeadingBlanks(s);
  size_t end = out.find_last_not_of(' ');
  out.erase(end == std::string::npos ? 0 : end + 1);
  return out;
}

// The tail as DOS hands it over, cut before the first CR or NUL, leading blanks removed and
// a-z in capitals (no other character changes).
std::string CommandTailText(Dos& dos) {
  std::string tail = dos.CommandTail();
  size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string::npos) tail.erase(end);
  return UpperAscii(TrimLeadingBlanks(tail));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool OnlyAsterisks(const std::string& token) {
  return !token.empty() && token.find_first_not_of('*') == std::string::npos;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

void PrintUsage(Program& p) {
  Machine& m = p.machine;
  PrintText(m, p.programName + kCredit + "  Command syntax:", true);
  if (p.view.documentBase == 0) {
    PrintText(m, "  KIVO [ filespec | @filename ] [ /line ] [ /Pport ] [ /-I ] ", true);
    PrintText(m, "    [ /MONO | /-MONO | /COLOR | /-COLOR ][ /? ]", true);
    PrintText(m, "where:", true);
    PrintText(m, "  filespec is the name of the file you want to view.  Can include drive", true);
    PrintText(m, "         and path information if desired.  Defaults to every *.DOC, *.TXT,",
              true);
    PrintText(m, "         and *.BAT file in the default subdirectory", true);
  } else {
    PrintText(m, "  " + p.programName + " [ /line ] [ /MONO | /-MONO | /COLOR | /-COLOR ] ", true);
    PrintText(m, "    [ /Pport ] [ /-I ] [ /? ]", true);
    PrintText(m, "where:", true);
  }
  PrintText(m, "  /line  says to put the given line number at the top of the screen.", true);
  PrintText(m, "         Defaults to /1", true);
  PrintText(m, "  /Pport is the printer location.  Normally Defaults to /PLPT1: ", true);
  PrintText(m, "         Default can be overwritten by CONFIGQZ.EXE or KIVO.INI file", true);
  PrintText(m, "  /-I    skip reading KIVO.INI file if one found (see KIVOINIT.DOC)", true);
  PrintText(m, "  /MONO or /-COLOR  forces monochrome mode", true);
  PrintText(m, "  /-MONO or /COLOR  switches to color mode and is typically the default,", true);
  PrintText(m, "         CONFIGQZ-able", true);
  PrintText(m, "  /? or /HELP or HELP gives you this syntactical help", true);
  PrintText(m, "", true);
  PrintText(m, "Once you're in the program, press F1 to see a list of key options.", true);
}

void EndWith(Program& p, int16_t exitCode) {
  p.machine.dos.SetExitCode(exitCode);
  p.machine.runtime.EndProgram();
}

// "--HELP" and "--VERSION" among the tail's words, handled before the token rules so that
// they never count as a file specification. The usage text takes the variant that the
// defaults slot's own "." token would choose.
void HandleLongOptions(Program& p, const std::string& defaults, const std::string& tail) {
  std::string rest = TrimBlanks(tail);
  while (!rest.empty()) {
    size_t blank = rest.find(' ');
    std::string word = rest.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : TrimLeadingBlanks(rest.substr(blank));
    if (word == "--VERSION") {
      PrintText(p.machine, p.programName + kVersion, true);
      EndWith(p, 0);
    }
    if (word == "--HELP") {
      std::string tokens[kTokenSlots];
      SplitTokens(defaults, " ", tokens, kTokenSlots);
      for (int i = 1; i < kTokenSlots; ++i)
        if (tokens[i] == ".") p.view.documentBase = -1;
      PrintUsage(p);
      EndWith(p, 0);
    }
  }
}

}  // namespace

void SplitTokens(std::string_view text, std::string_view delimiter, std::string* slots, int count) {
  for (int i = 0; i < count; ++i) slots[i].clear();
  std::string rest = TrimBlanks(text);
  for (int i = 1; i < count; ++i) {
    size_t p = rest.find(delimiter);
    if (p == std::string::npos) {
      slots[i] = rest;
      rest.clear();
    } else {
      slots[i] = rest.substr(0, p);
      rest = TrimLeadingBlanks(std::string_view(rest).substr(p + delimiter.size()));
    }
  }
  if (count > 0) slots[0] = rest;
}

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double mantissa = 0;
  int scale = 0;  // power of ten applied to the mantissa
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    digits = true;
    if (mantissa < 1e300)
      mantissa = mantissa * 10 + (text[i] - '0');
    else
      ++scale;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      digits = true;
      if (mantissa < 1e300) {
        mantissa = mantissa * 10 + (text[i] - '0');
        --scale;
      }
    }
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      int exponent = 0;
      for (; j < text.size() && IsDigit(text[j]); ++j)
        if (exponent < 10000) exponent = exponent * 10 + (text[j] - '0');
      scale += expNegative ? -exponent : exponent;
    }
  }
  // Powers of ten up to 10^22 are exact, so the common cases divide or multiply once.
  double value = mantissa;
  while (scale > 0 && value != 0 && value < 1e300) {
    int step = scale > 22 ? 22 : scale;
    double power = 1;
    for (int k = 0; k < step; ++k) power *= 10;
    value *= power;
    scale -= step;
  }
  while (scale < 0 && value != 0) {
    int step = -scale > 22 ? 22 : -scale;
    double power = 1;
    for (int k = 0; k < step; ++k) power *= 10;
    value /= power;
    scale += step;
  }
  return negative ? -value : value;
}

int16_t RoundToInteger(double value) {
  if (value >= 32767) return 32767;
  if (value <= -32768) return -32768;
  double whole = static_cast<double>(static_cast<int32_t>(value));
  if (whole > value) whole -= 1;  // floor for negative values
  double fraction = value - whole;
  int32_t result = static_cast<int32_t>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && (result % 2) != 0)) ++result;
  if (result > 32767) result = 32767;
  return static_cast<int16_t>(result);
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
  std::string tail = CommandTailText(p.machine.dos);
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
    } else if (token[0] == '/' && NumericValue(std::string_view(token).substr(1)) > 0) {
      p.view.startLine = RoundToInteger(NumericValue(std::string_view(token).substr(1)));
    } else if (token == ".") {
      p.view.documentBase = -1;
    } else if (token == "/-I") {
      p.skipSettingsFile = true;
    } else if (token[0] == '@') {
      p.listFileName = token.substr(1);
    } else if (p.fileSpec.empty()) {
      p.fileSpec = token;
    } else {
      PrintText(p.machine, "Unexpected parameter \"" + token + "\"", true);
      p.machine.dos.SetExitCode(1);
      PrintUsage(p);
      p.machine.runtime.EndProgram();
    }
  }

  LoadSettings(p);
}

}  // namespace kivo
