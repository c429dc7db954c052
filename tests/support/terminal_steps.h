// Steps the tests of the built programs in a pseudo-terminal share.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace kivo::e2e
