// configqz extract: the attached document back out as text, each line followed by LF. The
// line table is checked in full before anything is written.
#include <ostream>

#include "configqz/arguments.h"
#include "configqz/commands.h"
#include "configqz/document_block.h"
#include "configqz/executable.h"
#include "configqz/failure.h"
#include "configqz/file_io.h"
#include "configqz/output_target.h"
#include "configqz/text_codec.h"

namespace configqz {

// Checks everything that can be refused first, then writes the text in one go. The options and the
// output target are settled before the executable is opened. The executable then passes from its
// load image through the logo block to the document block, whose lines are gathered in one string.
// That string goes to standard output or through ReplaceFile, so a refusal while reading leaves
// the output untouched.
constexpr const char* kExtractHelp =
    "Usage: configqz extract FILE [-o TEXT] [--encoding utf-8|cp437]\n"
    "Writes the document attached to the KIVO executable FILE, one line per line with\n"
    "LF line ends, to TEXT or to standard output. utf-8 (the default) shows each byte\n"
    "by its PC glyph; cp437 writes the bytes as stored.\n"
    "\n"
    "TEXT is a new file or a regular file, which is replaced; - and a name of standard\n"
    "output (/dev/stdout) write to standard output. A device, FIFO, socket, directory,\n"
    "read-only file or FILE itself is refused with status 1, and nothing is written.\n";

int RunExtract(const std::vector<std::string>& words, std::ostream& out, std::ostream&) {
  static const std::vector<OptionRule> kExtractOptions = {{"--output", "-o", true},
                                                          {"--encoding", "", true}};
  const Arguments args = ParseArguments("extract", words, kExtractOptions);
  // Answered before the operand count is checked, so --help works without a FILE.
  if (AnswerHelpOrVersion(args, kExtractHelp, out)) return 0;
  if (args.operands.size() != 1) Refuse("extract: give exactly one FILE (see --help)");
  bool utf8 = true;
  if (const auto name = args.Value("--encoding")) {
    const auto encoding = ParseEncoding(*name);
    // ParseEncoding can also yield Auto, which names no encoding to write in, so it is refused
    // like an unknown name.
    if (!encoding || *encoding == Encoding::Auto) {
      Refuse("extract: --encoding must be utf-8 or cp437, not " + *name);
    }
    utf8 = *encoding == Encoding::Utf8;
  }
  const std::string& path = args.operands[0];
  const OutputTarget target =
      CheckOutputTarget("extract", args.Value("--output").value_or("-"), true);
  // Compares files rather than names, which also catches standard output redirected into the
  // executable itself.
  if (IsSameFile(target, path)) {
    const std::string output = target.kind == TargetKind::StandardOutput
                                   ? std::string("standard output")
                                   : "the output " + *args.Value("--output");
    Refuse("extract: " + output + " is the executable " + path + "; it would be replaced");
  }
  const Executable exe = LoadExecutable(path);
  const int64_t documentOffset = DocumentBlockOffset(exe);
  // The document is found through the logo block's length, so a bad logo block is reported
  // as such rather than as a document in the wrong place.
  ReadLogoBlock(exe.bytes, exe.image.imageLength, path);
  if (IsFileViewerMark(exe, documentOffset)) {
    Refuse("extract: " + path + " is a file viewer: it carries no document");
  }
  // Only reached once the file viewer's mark is ruled out, since that mark is a bare length with
  // no line table behind it.
  const DocumentBlock doc = ReadDocumentBlock(exe.bytes, documentOffset, path);
  std::string text;
  for (const std::string& line : DocumentLines(exe.bytes, doc)) {
    text += utf8 ? Cp437ToUtf8(line) : line;
    text += '\n';
  }
  if (target.kind == TargetKind::StandardOutput) {
    out << text;
    return 0;
  }
  // An existing file keeps its permission bits, a new one gets 0666 less the umask.
  ReplaceFile(target, text, ReplacementMode(target));
  return 0;
}

}  // namespace configqz
