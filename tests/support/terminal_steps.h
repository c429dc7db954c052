// Steps the tests of the built programs in a pseudo-terminal share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace kivo::e2e {

// Esc ends the program, which exits with status 0 and leaves the terminal's modes clean.
inline void EndWithEsc(Terminal& t) {
  t.Send(keys::kEsc);
  auto status = t.WaitExit();
  ASSERT_TRUE(status) << t.ScreenText();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(t.Modes().Clean()) << t.Modes().Describe();
}

// Waits until the status row (row 25) begins with start.
inline bool StatusStartsWith(Terminal& t, const std::string& start) {
  return t.WaitUntil([&] { return t.RowText(25).rfind(start, 0) == 0; });
}

// Alt-C, F and the name: the whole text copied to a file of that name.
inline void CopyAllTo(Terminal& t, const std::string& name) {
  t.Send(keys::Alt('c'));
  ASSERT_TRUE(t.WaitForText("COPY <F>ile")) << t.ScreenText();
  t.Send("f");
  ASSERT_TRUE(t.WaitForText("Enter file name to write to?"));
  t.Send(name + "\r");
}

}  // namespace kivo::e2e
