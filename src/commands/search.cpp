// Text search: the prompt, search again, and FindText over reads of at most 6,000 bytes of
// file 1; no match is missed at a read's end, and every search ends.
#include "commands/search.h"

#include <algorithm>
#include <cstdint>

#include "platform/console.h"
#include "program/line_geometry.h"
#include "text/input_field.h"
#include "text/strings.h"
#include "text/upper_case.h"

namespace kivo {

namespace {

constexpr int32_t kChunkBytes = 6000;
constexpr std::string_view kSearchQuestion = "Search for what character string? ";
constexpr int16_t kFieldColumn = 35;
constexpr int16_t kFieldWidth = 20;
constexpr int16_t kNotFoundPause = 20;  // tenths of a second

int16_t StatusRow(const Program& p) {
  return static_cast<int16_t>(p.view.pageLines + 5);
}

// Beep, then "String "<text>" not found" across the status row for up to 2 seconds.
void ShowNotFound(Program& p, std::string_view searchText) {
  Machine& m = p.machine;
  Beep(m);
  SetColors(m, p.colors.barColors.fg, p.colors.barColors.bg);
  MoveCursor(m, StatusRow(p), 1);
  std::string message = "String \"";
  message += searchText;
  message += "\" not found";
  PrintFormatted(m, p.messageTemplate, {message}, false);
  WaitKey(m, p.view.mousePresent, kNotFoundPause);
  MoveCursor(m, StatusRow(p), 1);
  PrintFormatted(m, p.messageTemplate, {" "}, false);
  SetColors(m, p.colors.textColors.fg, p.colors.textColors.bg);
}

// The first line whose carriage return lies after position, 0 when no line of the document
// holds that position.
int16_t LineHolding(const Program& p, int32_t position) {
  for (int16_t i = 1; i <= p.view.lineCount; ++i)
    if (p.lineTable(i) > position) return i;
  return 0;
}

}  // namespace

void SearchPrompt(Program& p) {
  Machine& m = p.machine;
  const int16_t row = StatusRow(p);
  SetColors(m, p.colors.barColors.fg, p.colors.barColors.bg);
  MoveCursor(m, row, 1);
  ClearToLineEnd(m);
  PrintText(m, kSearchQuestion, false);
  std::string text = EditField(m, p.view.mousePresent, kFieldColumn, row, "", kFieldWidth,
                               p.colors.barColors.fg, p.colors.barColors.bg);
  if (!text.empty()) {
    p.searchText = UpperCase(text);
    p.view.foundPosition = p.view.documentBase + 1;
    p.view.foundLine = 1;
    FindText(p, p.searchText, p.view.foundPosition, "Y");
  }
  SetColors(m, p.colors.textColors.fg, p.colors.textColors.bg);
}

void SearchAgain(Program& p) {
  // Without a search text there is nothing to look for again.
  if (p.searchText.empty()) return;
  int32_t start = p.view.foundPosition < INT32_MAX ? p.view.foundPosition + 1 : INT32_MAX;
  FindText(p, p.searchText, start, "Y");
}

void FindText(Program& p, std::string_view searchText, int32_t start, std::string_view caseFlag) {
  if (searchText.empty()) return;
  Dos& dos = p.machine.dos;
  // A named file's text ends before its Ctrl-Z: nothing behind it is read.
  const int64_t length = p.textEnd != 0 ? p.textEnd - 1 : dos.Length(p.documentFile);
  const int64_t patternLength = static_cast<int64_t>(searchText.size());

  int64_t position = std::max<int64_t>(start, 1);
  int64_t remaining = length - position + 1;
  int32_t foundPosition = 0;
  std::string chunk;
  while (foundPosition == 0) {
    if (remaining <= 0) break;
    int32_t size = static_cast<int32_t>(std::min<int64_t>(remaining, kChunkBytes));
    chunk.assign(static_cast<size_t>(size), '\0');
    int32_t got = dos.ReadAt(p.documentFile, static_cast<int32_t>(position), chunk.data(), size);
    got = std::clamp(got, 0, size);
    chunk.resize(static_cast<size_t>(got));
    if (got == 0) break;

    // How far the next chunk starts from this one; 0 when this chunk reaches the end.
    int64_t advance = 0;
    if (got == size && size != remaining) {
      int16_t cut = 0;
      RINSTR(chunk, "\r", cut);
      if (cut > 0) {
        // The carriage return and what follows it go to the next chunk, which starts at the
        // line feed: no line is split.
        chunk.resize(static_cast<size_t>(cut - 1));
        advance = cut;
      } else {
        // A stretch of 6,000 bytes without a carriage return is searched whole; the next
        // chunk overlaps it by one byte less than the search text, so that a match across
        // the end of this one is still found.
        advance = std::max<int64_t>(1, size - (patternLength - 1));
      }
    }
    if (caseFlag == "Y") UpperCaseInPlace(chunk);

    size_t found = chunk.find(searchText);
    if (found != std::string::npos) {
      foundPosition = static_cast<int32_t>(position + static_cast<int64_t>(found));
      break;
    }
    if (advance == 0) break;
    position += advance;
    remaining -= advance;
  }

  // A match outside every line of the document (behind the last line end) cannot be shown.
  int16_t line = foundPosition != 0 ? LineHolding(p, foundPosition) : 0;
  if (line == 0) {
    ShowNotFound(p, searchText);
    return;
  }

  ViewState& v = p.view;
  v.foundPosition = foundPosition;
  v.foundLine = line;
  v.topLine = line;
  // The low 16 bits of the 32-bit difference, as the found state keeps it; the difference
  // wraps as 32-bit arithmetic does, whatever a crafted line table holds.
  const uint32_t column =
      static_cast<uint32_t>(foundPosition) - static_cast<uint32_t>(LineStart(p, line)) + 1u;
  v.foundColumn = static_cast<int16_t>(static_cast<uint16_t>(column));
  int32_t left = static_cast<int32_t>(patternLength) + v.foundColumn - 80;
  v.leftColumn = static_cast<int16_t>(std::clamp<int32_t>(left, 1, INT16_MAX));
}

}  // namespace kivo
