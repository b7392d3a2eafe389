#include "util/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace laytint {
namespace {

struct FormatCase {
  double value;
  const char* text;
};

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, WritesFifteenSignificantDigitsWithoutExponent) {
  EXPECT_EQ(FormatNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumberTest,
    ::testing::Values(FormatCase{122.8, "122.8"}, FormatCase{100, "100"}, FormatCase{-1.4, "-1.4"},
                      FormatCase{0.142, "0.142"}, FormatCase{2555.9999999999995, "2556"},
                      FormatCase{0.0, "0"}, FormatCase{-0.0, "0"},
                      FormatCase{-1e-20, "-0.00000000000000000001"},
                      FormatCase{1e20, "100000000000000000000"},
                      FormatCase{-1.40000000000002, "-1.40000000000002"},
                      FormatCase{0.1 + 0.2, "0.3"}, FormatCase{4294967295.0, "4294967295"},
                      FormatCase{123456789012345678.0, "123456789012346000"},
                      FormatCase{0.000284, "0.000284"}, FormatCase{-0.5, "-0.5"}));

struct DecimalCase {
  const char* field;
  double value;
};

class ReadDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimalTest, ReadsTheLeadingNumberOnly) {
  EXPECT_EQ(ReadDecimal(GetParam().field), GetParam().value) << GetParam().field;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDecimalTest,
    ::testing::Values(DecimalCase{"1000", 1000}, DecimalCase{"-250", -250}, DecimalCase{"+7", 7},
                      DecimalCase{"12.5", 12.5}, DecimalCase{".5", 0.5}, DecimalCase{"5.", 5},
                      DecimalCase{"1e3", 1000}, DecimalCase{"1E-2", 0.01}, DecimalCase{"1e", 1},
                      DecimalCase{"1e+", 1}, DecimalCase{"12abc", 12}, DecimalCase{"", 0},
                      DecimalCase{"abc", 0}, DecimalCase{" 5", 0}, DecimalCase{"0x1f", 0},
                      DecimalCase{"inf", 0}, DecimalCase{"nan", 0}, DecimalCase{"&H1F", 0},
                      DecimalCase{"1e999", 0}, DecimalCase{"-", 0}, DecimalCase{".", 0},
                      DecimalCase{"+.5e1x", 5}, DecimalCase{"1e-999", 0}));

}  // namespace
}  // namespace laytint

namespace laytint {
namespace {

// Reference: printf with as many decimals as give 15 significant digits, zeros stripped.
std::string Reference(double value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const int decimals = exponent >= 14 ? 0 : 14 - exponent;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string text(buf);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

TEST(FormatNumber, HundredthsAgreeWithTheGeneralConversion) {
  std::mt19937_64 engine(12345);
  for (int i = 0; i < 20000; ++i) {
    const long long k = static_cast<long long>(engine() % 2000000000ULL) - 1000000000LL;
    const double value = static_cast<double>(k) / 100;
    EXPECT_EQ(FormatNumber(value), Reference(value)) << k;
  }
  for (double value : {0.01, -0.01, 0.1, 0.05, 842.0, 1190.5, -33.4, 122.8, 9999999999999.99}) {
    EXPECT_EQ(FormatNumber(value), Reference(value)) << value;
  }
}

}  // namespace
}  // namespace laytint

namespace laytint {
namespace {

// ReadDecimal's shortcut for plain integers agrees bit for bit with the general reading, over
// integers of every length up to and past the shortcut's 18 digits and over fields that only
// look like integers.
TEST(ReadDecimalShortcutTest, AgreesWithTheGeneralReadingOnRandomFields) {
  std::mt19937_64 random(11);
  const std::string alphabet = "0123456789-+.eE x";
  for (int i = 0; i < 200000; ++i) {
    std::string field;
    if (random() % 4 == 0) field += '-';
    const std::size_t length = random() % 22;
    for (std::size_t d = 0; d < length; ++d) field += static_cast<char>('0' + random() % 10);
    if (random() % 8 == 0 && !field.empty()) {
      field[random() % field.size()] = alphabet[random() % alphabet.size()];
    }
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadDecimal(field)),
              std::bit_cast<std::uint64_t>(ReadDecimalGeneral(field)))
        << "'" << field << "'";
  }
  for (const char* field : {"-0", "0", "999999999999999999", "-999999999999999999",
                            "9007199254740993", "1000000000000000000", "00000000000000000001"}) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadDecimal(field)),
              std::bit_cast<std::uint64_t>(ReadDecimalGeneral(field)))
        << field;
  }
}

}  // namespace
}  // namespace laytint
