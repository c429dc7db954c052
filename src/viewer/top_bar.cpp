// Clicks on the top bar, by the columns its table gives each button.
#include "viewer/top_bar.h"

namespace kivo {

namespace {

struct Span {
  int first, last;  // columns from 1
  int16_t code;
};

constexpr size_t kButtonCount = std::size(top_bar::kButtons);

struct Spans {
  Span spans[kButtonCount];
};

constexpr Spans ButtonSpans() {
  Spans s{};
  for (size_t i = 0; i < kButtonCount; ++i) {
    const int first = top_bar::FirstColumn(i);
    s.spans[i] = {first, first + static_cast<int>(top_bar::kButtons[i].label.size()) - 1,
                  top_bar::kButtons[i].code};
  }
  return s;
}

constexpr Spans kSpans = ButtonSpans();

}  // namespace

int16_t TopBarCommand(int column) {
  for (const Span& b : kSpans.spans)
    if (column >= b.first && column <= b.last) return b.code;
  return 0;
}

}  // namespace kivo
