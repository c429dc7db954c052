// Reading a document's text in one pass. Each byte is looked at once, in the order read: the
// signs of input that is not text, the encoding, the line and length limits. The first limit
// passed ends the reading, so a refusal costs at most one read of what came before it.
#include "configqz/document_text.h"

#include <algorithm>
#include <cstdio>

#include "configqz/encoding_guess.h"
#include "configqz/not_text.h"
#include "configqz/transliterate.h"
#include "platform/cp437.h"

namespace configqz {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF"sv;
// The stretch from the first byte above 127 on that decides an auto text's encoding.
constexpr size_t kDecisionWindow = InputStream::kPiece;
// Problems named one by one (--strict, bad UTF-8); the rest are counted.
constexpr size_t kMostProblems = 100;

std::string ByteName(uint8_t byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(byte));
  return buffer;
}

bool IsControl(uint8_t c) {
  return (c < 0x20 && c != '\t') || c == 0x7F;
}

enum class Reading { Undecided, Utf8, Cp437 };

class TextReader {
 public:
  TextReader(InputStream& in, const TextOptions& options, ConvertedText& out)
      : in_(in), options_(options), out_(out) {
    if (options.encoding == Encoding::Utf8) reading_ = Reading::Utf8;
    if (options.encoding == Encoding::Cp437) reading_ = Reading::Cp437;
  }

  void Run() {
    if (!options_.binary && !StartIsText()) return;
    while (!stopped_ && in_.Fill(4)) {
      const std::string_view ahead = in_.Available();
      const auto c = static_cast<uint8_t>(ahead[0]);
      if (!counting_ && !lineOpen_ && out_.lines.size() == static_cast<size_t>(kMaxLines)) {
        TooManyLines();
        break;
      }
      if (c >= 0x20 && c < 0x7F) {
        PlainRun(ahead);
        continue;
      }
      if (!options_.binary && !counting_ && !IsText(c)) break;
      if (c == '\n' || c == '\r') {
        in_.Consume(c == '\r' && ahead.size() > 1 && ahead[1] == '\n' ? 2 : 1);
        EndLine();
        continue;
      }
      lineOpen_ = true;
      if (c >= 0x80 && reading_ == Reading::Undecided) {
        Decide();
        continue;
      }
      if (c >= 0x80 && reading_ == Reading::Utf8) {
        Utf8Character(ahead);
      } else {
        if (c >= 0x80) NoteHighByte(ahead);
        Byte(c);
        in_.Consume(1);
      }
      previous_ = c;
      ++column_;
      if (!counting_ && line_.size() > static_cast<size_t>(kMaxLineLength)) StartCounting();
    }
    Finish();
  }

 private:
  std::string Where() const {
    return options_.label + ":" + std::to_string(lineNumber_) + ":" + std::to_string(column_);
  }

  void Problem(std::string text) {
    if (out_.problems.size() < kMostProblems) {
      out_.problems.push_back(std::move(text));
    } else {
      ++unnamedProblems_;
    }
  }

  // A limit passed, or input that is not text: the reading ends here.
  void Stop(std::string text) {
    out_.problems.push_back(std::move(text));
    stopped_ = true;
  }

  std::string NotText(const std::string& what) const {
    return options_.label + ": not text: " + what + "; give --binary to take it as it is";
  }

  bool StartIsText() {
    in_.Fill(kSignatureWindow);
    if (const auto what = NotTextAtStart(in_.Available())) {
      Stop(NotText(*what));
      return false;
    }
    return true;
  }

  // False, with the problem, when c shows that the input is not text.
  bool IsText(uint8_t c) {
    if (c == 0) {
      Stop(NotText("a NUL byte" + At(in_.Offset())));
      return false;
    }
    if (!IsBinaryControl(c)) {
      controlRun_ = 0;
      return true;
    }
    if (controlRun_ == 0) runStart_ = in_.Offset();
    if (++controlRun_ < kControlRun) return true;
    Stop(NotText(std::to_string(kControlRun) + " control bytes in a row" + At(runStart_)));
    return false;
  }

  std::string At(int64_t offset) const {
    return " at byte offset " + std::to_string(offset) + " (line " + std::to_string(lineNumber_) +
           ")";
  }

  // Printable ASCII reads alike in every encoding and is text: taken as a run, as far as the
  // line may go.
  void PlainRun(std::string_view ahead) {
    size_t n = 1;
    while (n < ahead.size() && ahead[n] >= 0x20 && ahead[n] < 0x7F) ++n;
    if (!counting_) n = std::min(n, static_cast<size_t>(kMaxLineLength) + 1 - line_.size());
    line_.append(ahead.data(), n);
    in_.Consume(n);
    lineOpen_ = true;
    controlRun_ = 0;
    previous_ = static_cast<uint8_t>(ahead[n - 1]);
    column_ += static_cast<int64_t>(n);
    if (!counting_ && line_.size() > static_cast<size_t>(kMaxLineLength)) StartCounting();
  }

  // One byte as code page 437, or an ASCII character of a UTF-8 (or not yet decided) text.
  void Byte(uint8_t c) {
    if (c == '\t' && !options_.keepTabs) {
      line_.append(8 - line_.size() % 8, ' ');
    } else if (reading_ == Reading::Cp437 || !IsControl(c)) {
      line_.push_back(static_cast<char>(c));
    } else {
      // A control character has no glyph in UTF-8 text. Until the encoding is known the byte
      // stays as it is; it becomes "?" when the text turns out to be UTF-8 (Decided).
      if (options_.strict) {
        Problem(Where() + ": " + CodePointName(c) + " has no glyph in code page 437");
      } else {
        RecordReplacement(out_.replaced, c, Transliterate(c), [this] { return Where(); });
      }
      line_.push_back(reading_ == Reading::Undecided ? static_cast<char>(c) : '?');
    }
  }

  void Utf8Character(std::string_view ahead) {
    if (in_.Offset() == 0 && ahead.substr(0, 3) == kByteOrderMark) {
      in_.Consume(3);  // says how the text is encoded; it is not part of the text
      --column_;
      return;
    }
    size_t length = 0;
    const auto ch = DecodeUtf8(ahead, 0, length);
    in_.Consume(length);
    if (!ch) {
      InvalidByte(static_cast<uint8_t>(ahead[0]));
    } else if (const auto code = GlyphCode(*ch)) {
      line_.push_back(static_cast<char>(*code));
    } else if (options_.strict) {
      Problem(Where() + ": " + CodePointName(*ch) + " has no glyph in code page 437");
    } else {
      const auto text = Transliterate(*ch);
      line_ += text ? *text : "?";
      RecordReplacement(out_.replaced, *ch, text, [this] { return Where(); });
    }
  }

  void InvalidByte(uint8_t byte) {
    if (options_.encoding == Encoding::Utf8 || options_.strict) {
      Problem(Where() + ": not valid UTF-8 (byte " + ByteName(byte) + ")");
      return;
    }
    line_.push_back('?');
    if (out_.invalid.count++ < static_cast<long>(InvalidBytes::kPlaces)) {
      out_.invalid.places.push_back(Where() + ": byte " + ByteName(byte));
    }
  }

  // The first byte above 127 of an auto text: the stretch from here on decides.
  void Decide() {
    in_.Fill(kDecisionWindow);
    const std::string_view ahead = in_.Available();
    // Exactly the window, whatever pieces it was read in, so that the choice is the same.
    const std::string_view window = ahead.substr(0, kDecisionWindow);
    const bool mark = in_.Offset() == 0 && ahead.substr(0, 3) == kByteOrderMark;
    const bool atEnd = in_.Ended() && window.size() == ahead.size();
    firstHighByte_ = Where();
    Decided(mark || ReadsAsUtf8(CountUtf8(window, atEnd)) ? Reading::Utf8 : Reading::Cp437);
  }

  // Until now the text was ASCII, read alike both ways but for its control characters.
  void Decided(Reading reading) {
    reading_ = reading;
    if (reading == Reading::Cp437) {
      out_.replaced = Replacements();
      out_.problems.clear();
      unnamedProblems_ = 0;
      return;
    }
    const auto patch = [](std::string& line) {
      for (char& c : line) {
        if (IsControl(static_cast<uint8_t>(c))) c = '?';
      }
    };
    for (std::string& line : out_.lines) patch(line);
    patch(line_);
  }

  // A byte above 127 of an auto text read as code page 437: evidence that it is not.
  void NoteHighByte(std::string_view ahead) {
    if (options_.encoding != Encoding::Auto) return;
    const auto byte = static_cast<uint8_t>(ahead[0]);
    if (continuationBytes_ > 0) {
      --continuationBytes_;
    } else if (size_t length = 0; DecodeUtf8(ahead, 0, length)) {
      ++utf8After_.valid;
      continuationBytes_ = length - 1;
    } else {
      ++utf8After_.invalid;
    }
    const auto next = static_cast<uint8_t>(ahead.size() > 1 ? ahead[1] : ' ');
    switch (HighByteSignOf(previous_, byte, next)) {
      case HighByteSign::Latin1:
        if (latin1Signs_++ == 0) {
          std::string latin1;
          kivo::AppendUtf8(latin1, byte);
          std::string cp437;
          kivo::AppendUtf8(cp437, kivo::Cp437ToUnicode(byte));
          firstLatin1_ = Where() + ": byte " + ByteName(byte) + " is " + latin1 + " in Latin-1, " +
                         cp437 + " here";
        }
        break;
      case HighByteSign::Cp437:
        ++cp437Signs_;
        break;
      case HighByteSign::None:
        break;
    }
  }

  void EndLine() {
    if (counting_) {
      LineTooLong(true);
      return;
    }
    textBytes_ += static_cast<int64_t>(line_.size()) + 2;
    if (textBytes_ > options_.maxTextBytes) {
      Stop(options_.label + ": the text reaches " + std::to_string(textBytes_) + " bytes at line " +
           std::to_string(lineNumber_) + ", more than the " +
           std::to_string(options_.maxTextBytes) + " that the document can hold");
      return;
    }
    out_.lines.push_back(line_);  // a copy as long as the line; line_ keeps its room
    line_.clear();
    lineOpen_ = false;
    previous_ = '\n';
    ++lineNumber_;
    column_ = 1;
  }

  // The line is over the limit: it is read on only as far as the bytes already read reach,
  // to say how long it is when its end is among them.
  void StartCounting() {
    counting_ = true;
    in_.StopReading();
  }

  void LineTooLong(bool endSeen) {
    const std::string where = options_.label + ":" + std::to_string(lineNumber_) + ": ";
    const std::string length = endSeen ? "is " + std::to_string(line_.size()) + " characters long"
                                       : "is longer than " + std::to_string(kMaxLineLength) +
                                             " characters (reading stopped after " +
                                             std::to_string(line_.size()) + " of them)";
    Stop(where + "line " + length + "; a line may have at most " + std::to_string(kMaxLineLength) +
         " (fold -w " + std::to_string(kMaxLineLength) + " wraps longer lines)");
  }

  void TooManyLines() {
    const std::string most = std::to_string(kMaxLines);
    Stop(options_.label + ": more than " + most + " lines (line " + std::to_string(kMaxLines + 1) +
         " begins at byte offset " + std::to_string(in_.Offset()) +
         "); a document may have at most " + most + ": head -n " + most + " keeps the first " +
         most + ", split -l " + most + " cuts the text into parts that fit");
  }

  void Finish() {
    if (counting_ && !stopped_) LineTooLong(in_.Ended());
    if (stopped_) return;
    if (reading_ == Reading::Undecided) Decided(Reading::Utf8);  // pure ASCII
    if (lineOpen_ || out_.lines.empty()) EndLine();
    if (stopped_) return;
    if (unnamedProblems_ > 0) {
      out_.problems.push_back(options_.label + ": and " + std::to_string(unnamedProblems_) +
                              " more problems like these");
    }
    out_.encoding = reading_ == Reading::Utf8 ? Encoding::Utf8 : Encoding::Cp437;
    if (options_.encoding == Encoding::Auto && reading_ == Reading::Cp437) NoteCp437Reading();
  }

  void NoteCp437Reading() {
    if (ReadsAsUtf8(utf8After_)) {
      out_.notes.push_back(options_.label + ": read as code page 437, as the bytes from " +
                           firstHighByte_ + " on are not UTF-8, but the text holds " +
                           std::to_string(utf8After_.valid) + " UTF-8 sequences and only " +
                           std::to_string(utf8After_.invalid) +
                           (utf8After_.invalid == 1 ? " byte that is" : " bytes that are") +
                           " not; --encoding utf-8 reads it as UTF-8");
    } else if (latin1Signs_ > cp437Signs_) {
      out_.notes.push_back(options_.label +
                           ": read as code page 437, but it looks like Latin-1 or Windows-1252 "
                           "(" +
                           firstLatin1_ +
                           "): convert it first with iconv -f WINDOWS-1252 -t UTF-8, or give "
                           "--encoding cp437 to keep this reading");
    }
  }

  InputStream& in_;
  const TextOptions& options_;
  ConvertedText& out_;
  Reading reading_ = Reading::Undecided;
  std::string line_;
  int64_t lineNumber_ = 1;
  int64_t column_ = 1;     // of the next source character, counted in characters from 1
  bool lineOpen_ = false;  // characters since the last line end
  int64_t textBytes_ = 0;  // of the lines stored, CR LF included
  bool counting_ = false;
  bool stopped_ = false;
  long unnamedProblems_ = 0;
  int controlRun_ = 0;
  int64_t runStart_ = 0;
  uint8_t previous_ = '\n';
  // Evidence against a code page 437 reading, gathered from the first byte above 127 on.
  std::string firstHighByte_;
  Utf8Count utf8After_;
  size_t continuationBytes_ = 0;
  long latin1Signs_ = 0;
  long cp437Signs_ = 0;
  std::string firstLatin1_;
};

}  // namespace

ConvertedText ReadDocumentText(InputStream& in, const TextOptions& options) {
  ConvertedText out;
  TextReader(in, options, out).Run();
  return out;
}

ConvertedText ConvertText(std::string_view bytes, const TextOptions& options) {
  InputStream in = MemoryInput(bytes, options.label);
  return ReadDocumentText(in, options);
}

void ReportReading(const ConvertedText& text, std::string_view command, std::string_view label,
                   std::ostream& err) {
  const InvalidBytes& invalid = text.invalid;
  if (invalid.count > 0) {
    err << "configqz: " << command << ": " << label << ": read as UTF-8, but " << invalid.count
        << (invalid.count == 1 ? " byte is not valid UTF-8 and was"
                               : " bytes are not valid UTF-8 and were")
        << " written as ? (--encoding cp437 reads the text as code page 437, --strict refuses "
           "it), first at:\n";
    for (const std::string& place : invalid.places) err << "configqz:   " << place << "\n";
  }
  for (const std::string& note : text.notes) err << "configqz: " << command << ": " << note << "\n";
  ReportReplacements(text.replaced, command, label, err);
}

}  // namespace configqz
