// The viewer image's C++ runtime on a real terminal: whichever way the C++ library gives up,
// the terminal is put back first, one line says what happened, and the process aborts.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>

#include "harness.h"

namespace kivo::e2e {
namespace {

struct Fault {
  const char* mode;
  const char* line;
};

class ImageFault : public ::testing::TestWithParam<Fault> {};

TEST_P(ImageFault, RestoresTheTerminalSaysWhatAndAborts) {
  LaunchOptions options;
  // Under AddressSanitizer, an allocation that cannot be had returns nothing, as malloc does.
  const char* asan = getenv("ASAN_OPTIONS");
  options.env = {{"ASAN_OPTIONS", std::string(asan ? asan : "") + ":allocator_may_return_null=1"}};
  Terminal t({ProgramPath("image_fault_probe"), GetParam().mode}, options);
  ASSERT_TRUE(t.WaitForText("READY")) << t.ScreenText();
  ASSERT_FALSE(t.Modes().canonical);
  t.Send("x");
  const auto status = t.WaitExit();
  ASSERT_TRUE(status) << t.ScreenText();
  EXPECT_TRUE(!status->exited && status->signal == SIGABRT) << status->Describe();
  EXPECT_TRUE(t.HasText(GetParam().line)) << t.ScreenText();
  EXPECT_FALSE(t.HasText("terminate called")) << t.ScreenText();
  EXPECT_TRUE(t.Modes().Clean()) << t.Modes().Describe();
}

INSTANTIATE_TEST_SUITE_P(Library, ImageFault,
                         ::testing::Values(Fault{"memory", "Out of memory"},
                                           Fault{"length", "Out of string space"},
                                           Fault{"range", "Subscript out of range"},
                                           Fault{"terminate", "Abnormal program termination"}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
}  // namespace kivo::e2e
