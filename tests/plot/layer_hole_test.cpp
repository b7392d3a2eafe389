/*
 * Checks how a hex field becomes a signed number and which type-code texts count as holes.
 */
#include "plot/layer_hole.h"

#include <gtest/gtest.h>

#include <string_view>

namespace laytint {
namespace {

// "000186a1" is 100001, above 100000, so 4294967295 is subtracted; "ffffffff" is exactly
// 4294967295 and lands on 0.
TEST(SignedHexValue, WordsAbove100000AreNegativeBy4294967295) {
  struct Case {
    std::string_view field;
    double value;
  };
  // clang-format off
  const Case cases[] = {
      {"0", 0},
      {"", 0},
      {"7d0", 2000},
      {"000186a0", 100000},                 // stays positive
      {"000186a1", 100001 - 4294967295.0},  // the first negative word
      {"ffffff9c", -99},                    // not -100: 2^32 - 1 is subtracted
      {"FFFFFF9C", -99},
      {"ffffffff", 0},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(SignedHexValue(c.field), c.value) << c.field;
}

TEST(HoleTypeCodes, OnlyTheEightCodesAreHoles) {
  for (std::string_view code : {"124", "324", "20324", "2324", "22324", "20124", "2124", "22124"}) {
    EXPECT_TRUE(IsHoleTypeCode(code)) << code;
  }
  // A trailing space, an extra digit or a cut-off code all fail, so the whole text must match.
  for (std::string_view code : {"", "24", "0124", "1240", "224", "22324 ", "2032"}) {
    EXPECT_FALSE(IsHoleTypeCode(code)) << code;
  }
}

}  // namespace
}  // namespace laytint
