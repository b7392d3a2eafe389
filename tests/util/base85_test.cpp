/*
 * Checks AppendBase85 against fixed byte strings, each with text that it must or must not produce.
 * It also checks that no possible byte yields a character with markup meaning.
 */
#include "util/base85.h"

#include <gtest/gtest.h>

#include <string>

namespace laytint {
namespace {

struct Base85Case {
  const char* name;
  std::string bytes;
  std::string text;
  bool same;  // whether the bytes are written as `text`
};

// Lets gtest print a failing case by its name and not as raw bytes.
void PrintTo(const Base85Case& row, std::ostream* out) { *out << row.name; }

class Base85Test : public testing::TestWithParam<Base85Case> {};

TEST_P(Base85Test, BytesAreWrittenAsTheirDigits) {
  const Base85Case& row = GetParam();
  std::string out = "x";  // appended to what is there
  AppendBase85(out, row.bytes);
  // Comparing the equality against `same` lets one case assert that a given text is not produced.
  EXPECT_EQ(out == "x" + row.text, row.same) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Base85Test,
    testing::Values(Base85Case{"Nothing", "", "", true},
                    Base85Case{"FourZerosAreFiveZeroDigits", std::string(4, '\0'), "00000", true},
                    Base85Case{"FourOnesAreTheLargestGroup", std::string(4, '\xFF'), "_NsC0", true},
                    Base85Case{"OneByteLeftIsTwoDigits", "\xFF", "^^", true},
                    Base85Case{"AGroupAndThreeLeft", "laytint", "Y,-qHX;N1", true},
                    Base85Case{"AGroupAndOneLeft", std::string("\0\1\2\xFF\7", 5), "009F32L", true},
                    Base85Case{"MismatchBase64OfTheSame", "laytint", "bGF5dGludA", false}),
    [](const testing::TestParamInfo<Base85Case>& info) { return std::string(info.param.name); });

// No digit is one an HTML parser could take for markup, whatever the bytes.
TEST(Base85, DigitsAreNoMarkup) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  std::string out;
  // The 256 byte values plus three more make 64 whole groups and a three-byte tail, so the check
  // also covers the digits a partial group produces.
  AppendBase85(out, every + every.substr(0, 3));
  for (const char c : std::string_view("<>&\"'\\` \n")) {
    EXPECT_EQ(out.find(c), std::string::npos) << c;
  }
  // Confirms that the alphabet holds exactly 85 digits.
  EXPECT_EQ(kBase85Digits.size(), 85u);
}

}  // namespace
}  // namespace laytint
