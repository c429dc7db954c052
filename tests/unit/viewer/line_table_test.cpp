// The line table reads as all 0 until entries are set, and again after Clear, however it
// keeps its entries.
#include <gtest/gtest.h>

#include "program/program.h"

namespace kivo {
namespace {

TEST(LineTable, UnsetEntriesReadAsZeroBeforeAndAfterClear) {
  const int last = kMaxLines;
  auto table = std::make_unique<LineTable>();
  const LineTable& view = *table;
  EXPECT_EQ(view(0), 0);
  EXPECT_EQ(view(last), 0);
  (*table)(5) = 77;
  (*table)(last) = -3;
  for (int i : {0, 4, 6, 100, last - 1}) {
    EXPECT_EQ(view(i), 0) << i;
    EXPECT_EQ((*table)(i), 0) << i;
  }
  EXPECT_EQ(view(5), 77);
  EXPECT_EQ(view(last), -3);
  // Filled at once: every entry up to count is the table's.
  int32_t* storage = table->Storage(3);
  ASSERT_NE(storage, nullptr);
  storage[2] = 9;
  EXPECT_EQ(view(2), 9);
  table->Clear();
  for (int i : {0, 2, 5, last}) EXPECT_EQ(view(i), 0) << i;
  EXPECT_EQ((*table)(5), 0);
}

}  // namespace
}  // namespace kivo
