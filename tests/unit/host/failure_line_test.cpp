// The run-time failure line the host prints on standard error.
#include "platform/failure_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_runtime.h"

namespace kivo {
namespace {

TEST(FailureLine, TextModuleAndAddressInFourHexDigits) {
  EXPECT_EQ(FailureLine(failure::kDeviceTimeout, kMainModule, 0x1234),
            "Device timeout in module KIVOINCL at address 1000:1234");
  EXPECT_EQ(FailureLine(failure::kIllegalFunctionCall, kExtfspecModule, 0x0a),
            "Illegal function call in module EXTFSPEC at address 1000:000A");
  EXPECT_EQ(FailureLine(failure::kFileNotFound, kRinstrModule, 0xffff),
            "File not found in module RINSTR at address 1000:FFFF");
}

// The DOS runtime writes the line into a buffer of its own, as memory may have run out: a
// text or module name past 40 characters is cut there, so the line always fits.
TEST(FailureLine, FitsItsBufferWhateverItsParts) {
  char line[kFailureLineSize];
  const std::string text(50, 't'), module(45, 'M');
  const size_t n = FormatFailureLine(line, text, module, 0xBEEF);
  EXPECT_EQ(std::string(line, n),
            std::string(40, 't') + " in module " + std::string(40, 'M') + " at address 1000:BEEF");
  EXPECT_EQ(n, kFailureLineSize);
}

}  // namespace
}  // namespace kivo
