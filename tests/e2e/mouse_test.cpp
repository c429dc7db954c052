// Clicks in a real terminal as terminals send them: a press and its release at the clicked
// cell with no motion report before, in SGR and in X10. Every top-bar button and arrow acts
// where it is pressed, a text cell does nothing, the right button leaves; after the shell
// escape and after Alt-E alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch_dir.h"

namespace kivo::e2e {
namespace {

constexpr int kLineCount = 300;
constexpr int kLongestLine = 120;

// "line 1" .. "line 300"; line 1 is 120 characters long, lines 40 and 90 hold "needle".
std::string DocumentText() {
  std::string text;
  for (int n = 1; n <= kLineCount; ++n) {
    std::string line = "line " + std::to_string(n);
    if (n == 1) line.resize(kLongestLine, 'x');
    if (n == 40 || n == 90) line += " needle";
    text += line + "\n";
  }
  return text;
}

// The status line's figures as it shows them: " Line #####:##### Col ####:####".
std::string Figures(int topLine, int leftColumn) {
  auto field = [](int n, size_t width) {
    std::string s = std::to_string(n);
    return std::string(width - s.size(), ' ') + s;
  };
  return " Line " + field(topLine, 5) + ":" + field(kLineCount, 5) + " Col " +
         field(leftColumn, 4) + ":" + field(kLongestLine, 4);
}

class PressOnlyClick : public ::testing::TestWithParam<keys::MouseEncoding> {
 protected:
  void Start(int rows, std::vector<std::pair<std::string, std::string>> env = {}) {
    ASSERT_FALSE(dir_.path().empty());
    const std::string document = dir_.path() + "/doc";
    std::vector<std::string> args = {std::string(KIVO_BINARY_DIR) + "/configqz",
                                     "make",
                                     dir_.Write("doc.txt", DocumentText()),
                                     "-o",
                                     document,
                                     "--viewer",
                                     ViewerPath()};
#ifdef KIVO_ATTACH_BY_WHOLE_SLOT
    args.push_back("--allow-stray-markers");
#endif
    PipedRun made = RunWithPipes(args);
    ASSERT_TRUE(made.status.exited && made.status.code == 0) << made.err;
    LaunchOptions options;
    options.rows = rows;
    options.env = std::move(env);
    options.workingDirectory = dir_.path();
    term_ = std::make_unique<Terminal>(std::vector<std::string>{document}, options);
    statusRow_ = 25;
    ASSERT_TRUE(Shows(1, 1)) << term_->ScreenText();
  }

  Terminal& t() {
    return *term_;
  }
  void ClickAt(int row, int col, int button = 0) {
    t().Send(keys::Click(GetParam(), button, row, col));
  }
  // The status line shows that top line and left column.
  bool Shows(int topLine, int leftColumn) {
    return t().WaitUntil(
        [&] { return t().RowText(statusRow_).substr(46, 31) == Figures(topLine, leftColumn); });
  }
  void ExpectEnd() {
    auto status = t().WaitExit();
    ASSERT_TRUE(status) << "the viewer did not end\n" << t().ScreenText();
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
    EXPECT_TRUE(t().Modes().Clean()) << t().Modes().Describe();
  }

  ScratchDir dir_;
  std::unique_ptr<Terminal> term_;
  int statusRow_ = 25;
};

TEST_P(PressOnlyClick, PagingButtonsArrowsAndTextCells) {
  Start(25);
  struct Step {
    int col;
    int topLine, leftColumn;
  };
  // Each button at its first or last column; the pointer was never moved to it.
  const Step steps[] = {{51, 21, 1}, {56, 41, 1}, {44, 21, 1}, {77, 22, 1},
                        {75, 21, 1}, {73, 21, 2}, {73, 21, 3}, {71, 21, 2}};
  for (const Step& s : steps) {
    ClickAt(1, s.col);
    ASSERT_TRUE(Shows(s.topLine, s.leftColumn)) << "after a click on column " << s.col << "\n"
                                                << t().ScreenText();
  }
  // Clicks on text cells, the status row and a gap between buttons do nothing: the Down that
  // follows moves the view (a help screen opened by mistake would take it).
  int top = 21;
  for (auto [row, col] : {std::pair{12, 40}, {2, 1}, {25, 70}, {1, 13}}) {
    ClickAt(row, col);
    t().Send(keys::kDown);
    ++top;
    ASSERT_TRUE(Shows(top, 2)) << "after a click on " << row << "," << col << "\n"
                               << t().ScreenText();
    EXPECT_FALSE(t().HasText("Available keys:"));
  }
  // The right button, pressed on a text cell, leaves.
  ClickAt(12, 40, 2);
  ExpectEnd();
}

TEST_P(PressOnlyClick, MarksHelpFindAndCopyButtons) {
  Start(25);
  ClickAt(1, 20);  // [Alt-M] on line 1
  t().Send(keys::kPgDn);
  ASSERT_TRUE(Shows(21, 1)) << t().ScreenText();
  ClickAt(1, 34);  // [Alt-B]: the bottom line shown, 21 + 22
  ClickAt(1, 4);   // [F1=Help]
  ASSERT_TRUE(t().WaitForText("Current line range marked:          1 to    43"))
      << t().ScreenText();
  ClickAt(10, 10);  // closes the help screen, runs nothing
  ASSERT_TRUE(Shows(21, 1)) << t().ScreenText();
  EXPECT_FALSE(t().HasText("Available keys:"));
  // [Find] and the text typed at once, in one write, as a quick hand does.
  t().Send(keys::Click(GetParam(), 0, 1, 63) + "needle\r");
  ASSERT_TRUE(Shows(40, 1)) << t().ScreenText();
  ClickAt(1, 65);  // [F3]
  ASSERT_TRUE(Shows(90, 1)) << t().ScreenText();
  ClickAt(1, 42);  // [Alt-D]
  ASSERT_TRUE(t().WaitForText("COPY <F>ile, <M>arked text, or <S>creen (F, M, S, or Esc)? "))
      << t().ScreenText();
  t().Send(keys::kEsc);
  ASSERT_TRUE(t().WaitUntil([&] { return !t().HasText("COPY <F>ile"); })) << t().ScreenText();
  ClickAt(1, 14);  // [Esc]
  ExpectEnd();
}

TEST_P(PressOnlyClick, ButtonsAfterTheShellEscapeAndAfterAltE) {
  Start(50, {{"SHELL", "/bin/sh"}, {"PS1", "shell> "}});
  t().Send(keys::Alt('j'));
  ASSERT_TRUE(t().WaitForText("shell> ")) << t().ScreenText();
  t().Send("exit\r");
  ASSERT_TRUE(Shows(1, 1)) << t().ScreenText();
  ClickAt(1, 53);  // [PgDn]
  ASSERT_TRUE(Shows(21, 1)) << t().ScreenText();
  t().Send(keys::Alt('e'));
  statusRow_ = 50;
  ASSERT_TRUE(Shows(21, 1)) << t().ScreenText();
  ClickAt(1, 53);
  ASSERT_TRUE(Shows(66, 1)) << t().ScreenText();
  ClickAt(1, 77);
  ASSERT_TRUE(Shows(67, 1)) << t().ScreenText();
  ClickAt(1, 18);  // [Esc]
  ExpectEnd();
}

INSTANTIATE_TEST_SUITE_P(Encodings, PressOnlyClick,
                         ::testing::Values(keys::MouseEncoding::kSgr, keys::MouseEncoding::kX10),
                         [](const auto& info) {
                           return info.param == keys::MouseEncoding::kSgr ? "Sgr" : "X10";
                         });

}  // namespace
}  // namespace kivo::e2e
