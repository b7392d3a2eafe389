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

// Outline titles: two bytes a character (a surrogate pair beyond the basic plane); what is not
// UTF-8 becomes U+FFFD, two bytes too, so the text stays aligned.
TEST(Utf16, TitlesBecomeBigEndianUnits) {
  using namespace std::string_literals;
  EXPECT_EQ(Utf8ToUtf16Be("P角A"), "\x00" "P\x89\xD2\x00" "A"s);
  EXPECT_EQ(Utf8ToUtf16Be("\U0001F600"), "\xD8\x3D\xDE\x00"s);
  EXPECT_EQ(Utf8ToUtf16Be("x\xFF" "y"), "\x00" "x\xFF\xFD\x00" "y"s);
}

}  // namespace
}  // namespace laytint
