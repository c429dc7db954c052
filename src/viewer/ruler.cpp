// The column ruler: an 89-character template made once, and the 80-character ruler line for
// the current left column, rebuilt only when the left column changed.
#include "viewer/ruler.h"

#include <string>

#include "platform/console.h"

namespace kivo {

namespace {

constexpr char kTick = static_cast<char>(209);  // double line with a single line down
constexpr char kFive = static_cast<char>(216);  // double line crossed by a single line

}  // namespace

void BuildRulerTemplate(Program& p) {
  std::string t(89, kTick);
  for (int pos = 5; pos <= 85; pos += 10) t[static_cast<size_t>(pos - 1)] = kFive;
  for (int pos = 10; pos <= 80; pos += 10) {
    t[static_cast<size_t>(pos - 1)] = '.';
    t[static_cast<size_t>(pos)] = '0';
  }
  p.rulerTemplate = t;
}

void BuildRulerLine(Program& p) {
  int left = p.view.leftColumn;
  std::string line = p.rulerTemplate.substr(static_cast<size_t>((left - 1) % 10), 80);
  int d = ((left - 1) / 10) * 10;
  for (int n = d + 10; n <= d + 80; n += 10) {
    std::string label = DecimalText(n / 10);
    int k = n - left;
    int start = k - static_cast<int>(label.size()) + 1;
    if (start > 0) line.replace(static_cast<size_t>(start - 1), label.size(), label);
  }
  p.rulerLine = line;
  p.view.rulerColumn = p.view.leftColumn;
}

}  // namespace kivo
