// Slot field readers and the built-in slots' layout.
#include "startup/slots.h"

#include <gtest/gtest.h>

#include "program/slot_fields.h"

namespace kivo {
namespace {

// Pins the fixed layout of the built-in slots, then feeds hand-written slots to the field readers.
// The lengths are markers plus text: 6 + 8 + 2 = 16 for the name, 6 + 30 + 2 = 38 for the title, 6
// + 14 + 2 = 22 for the date and 4 + 20 + 4 = 28 for the defaults.
TEST(SlotsTest, BuiltInSlotsHaveTheirMarkersAndLengths) {
  StoredSlots s = BuiltInSlots();
  EXPECT_EQ(s.name.size(), 16u);
  EXPECT_EQ(s.title.size(), 38u);
  EXPECT_EQ(s.date.size(), 22u);
  EXPECT_EQ(s.defaults.size(), 28u);
  EXPECT_EQ(s.name.substr(0, 6), "<0>=<<");
  EXPECT_EQ(s.title.substr(0, 6), "<1>=<<");
  EXPECT_EQ(s.date.substr(0, 6), "<2>=<<");
  EXPECT_EQ(s.defaults.substr(0, 4), ">>>>");
  EXPECT_EQ(NameFromSlot(s.name), "KIVO");
  EXPECT_EQ(DefaultsFromSlot(s.defaults), "/-MONO /PLPT1: . ***");
}

// The reader is a function pointer, so one table can cover readers with different trimming rules.
struct FieldCase {
  const char* slot;
  std::string (*reader)(std::string_view);
  const char* want;
};

class SlotFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SlotFieldTest, TrimsByTheReadersRule) {
  EXPECT_EQ(GetParam().reader(GetParam().slot), GetParam().want);
}

// The name loses blanks on both sides, the title only trailing ones, and the defaults none. In the
// first title the third > from the end is text, the last of its 30 characters, and so protects the
// blanks before it from trimming.
INSTANTIATE_TEST_SUITE_P(
    Readers, SlotFieldTest,
    ::testing::Values(
        FieldCase{"<0>=<< KIVO   >>", NameFromSlot, "KIVO"},
        FieldCase{"<0>=<<RIZUV   >>", NameFromSlot, "RIZUV"},
        FieldCase{"<0>=<<        >>", NameFromSlot, ""},
        FieldCase{"<1>=<<Quen Rizuv Help              >>>", TitleFromSlot,
                  "Quen Rizuv Help              >"},
        FieldCase{"<1>=<<  Indented title            >>", TitleFromSlot, "  Indented title"},
        FieldCase{"<1>=<<ABCDEFGHIJKLMNOPQRSTUVWXYZ1234>>", TitleFromSlot,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},
        FieldCase{"<2>=<<09/29/19 02:29>>", DateFromSlot, "09/29/19 02:29"},
        FieldCase{">>>>/MONO **************<<<<", DefaultsFromSlot, "/MONO **************"},
        FieldCase{">>>>                    <<<<", DefaultsFromSlot, "                    "}));

}  // namespace
}  // namespace kivo
