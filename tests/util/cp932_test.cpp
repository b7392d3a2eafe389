#include "util/cp932.h"

#include <gtest/gtest.h>

namespace laytint {
namespace {

TEST(Cp932, JapaneseTextBecomesShiftJisBytes) {
  // 層 = 91 77, 表 = 95 5C (its trail byte is a backslash), ideographic space = 81 40.
  EXPECT_EQ(Utf8ToCp932("層 :"), "\x91\x77 :");
  EXPECT_EQ(Utf8ToCp932("表"), "\x95\x5C");
  EXPECT_EQ(Utf8ToCp932("\u3000"), "\x81\x40");
  EXPECT_EQ(Utf8ToCp932("A4 横"), "A4 \x89\xA1");
}

TEST(Cp932, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp932("a\U0001F600b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("x\xFFy"), "x?y");  // not UTF-8 at all
  EXPECT_EQ(Utf8ToCp932("x\xE3\x81y"), "x?y");  // a sequence cut short
}

TEST(Cp932, RoundTripsThroughUtf8) {
  const std::string text = "ソ能表 ORV ～①";
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(text)), text);
}

}  // namespace
}  // namespace laytint
