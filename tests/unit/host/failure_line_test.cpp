// The run-time failure line the host prints on standard error.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kivo
