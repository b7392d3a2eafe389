#include "util/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace laytint {
namespace {

// A case's name from a text of it: "-1.4" reads "Minus1_4", "" reads "Empty"; its place in the
// table keeps the names apart where two texts read alike ("0" from 0 and from -0). Long texts
// are cut.
std::string NameOf(std::size_t index, std::string_view text) {
  constexpr std::size_t kLongest = 24;
  std::string name = "Row" + std::to_string(index) + "_";
  if (text.empty()) name += "Empty";
  for (const char c : text.substr(0, kLongest)) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      name += c;
    } else if (c == '-') {
      name += "Minus";
    } else if (c == '+') {
      name += "Plus";
    } else {
      name += '_';
    }
  }
  if (text.size() > kLongest) name += "Etc";
  return name;
}

std::string Written(char* (*write)(char*, double), double value) {
  char text[kMaxNumberText];
  return std::string(text, write(text, value));
}

struct FormatCase {
  double value;
  std::string text;
  bool wrong = false;  // a deliberately wrong text: the comparison must see the difference
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << (c.text.size() > 24 ? c.text.substr(0, 24) + "..." : c.text) << (c.wrong ? " (wrong)" : "");
}

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

// Both the shortcut for whole hundredths and the general conversion.
TEST_P(FormatNumberTest, WritesFifteenSignificantDigitsWithoutExponent) {
  const FormatCase& c = GetParam();
  const std::string text = Written(WriteNumber, c.value);
  EXPECT_EQ(text == c.text, !c.wrong) << text;
  EXPECT_EQ(Written(WriteNumberGeneral, c.value), text);
  EXPECT_EQ(FormatNumber(c.value), text);
  EXPECT_LE(text.size(), kMaxNumberText);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kSmallest = std::numeric_limits<double>::denorm_min();

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumberTest,
    ::testing::Values(
        FormatCase{122.8, "122.8"}, FormatCase{100, "100"}, FormatCase{-1.4, "-1.4"},
        FormatCase{0.142, "0.142"}, FormatCase{2555.9999999999995, "2556"},
        FormatCase{2555.9999999999995, "2555.9999999999995", true}, FormatCase{0.0, "0"},
        FormatCase{-0.0, "0"}, FormatCase{-1e-20, "-0.00000000000000000001"},
        FormatCase{1e20, "100000000000000000000"},
        FormatCase{-1.40000000000002, "-1.40000000000002"}, FormatCase{0.1 + 0.2, "0.3"},
        FormatCase{4294967295.0, "4294967295"},
        FormatCase{123456789012345678.0, "123456789012346000"}, FormatCase{0.000284, "0.000284"},
        FormatCase{-0.5, "-0.5"},
        // The page's limits and the hundredths the mapping makes.
        FormatCase{2147483647, "2147483647"}, FormatCase{-2147483647, "-2147483647"},
        FormatCase{2147483647.99, "2147483647.99"}, FormatCase{-2147483648.01, "-2147483648.01"},
        FormatCase{0.01, "0.01"}, FormatCase{-0.01, "-0.01"}, FormatCase{0.07, "0.07"},
        FormatCase{0.1, "0.1"}, FormatCase{1190.5, "1190.5"}, FormatCase{14400, "14400"},
        FormatCase{-13.6, "-13.6"}, FormatCase{99999999.99, "99999999.99"},
        FormatCase{100000000.01, "100000000.01"}, FormatCase{0.005, "0.005"},
        FormatCase{0.125, "0.125"}, FormatCase{0.0078125, "0.0078125"},
        FormatCase{1023.9999999999999, "1024"}, FormatCase{1024.0000000000002, "1024"},
        // Around the last whole hundredths the shortcut takes (below 2^43) and past 15 digits.
        FormatCase{8796093022207.99, "8796093022207.99"},
        FormatCase{9999999999999.99, "9999999999999.99"},
        FormatCase{10000000000000.01, "10000000000000"},
        FormatCase{10000000000000.06, "10000000000000.1"},
        // Values beside a whole hundredth, or half way between two.
        FormatCase{0.07000000000000001, "0.07"}, FormatCase{0.6950000000000001, "0.695"},
        FormatCase{2.0049999999999999, "2.005"}, FormatCase{2.0050000000000003, "2.005"},
        FormatCase{1234.5650000000001, "1234.565"},
        FormatCase{1234.5678901234567, "1234.56789012346"},
        // Not numbers, and the extremes: the longest text.
        FormatCase{std::nan(""), "0"}, FormatCase{kInfinity, "0"}, FormatCase{-kInfinity, "0"},
        FormatCase{std::numeric_limits<double>::max(), "179769313486232" + std::string(294, '0')},
        FormatCase{-kSmallest, "-0." + std::string(323, '0') + "494065645841247"}),
    [](const ::testing::TestParamInfo<FormatCase>& row) {
      return NameOf(row.index, row.param.text) + (row.param.wrong ? "_Mismatch" : "");
    });

TEST(FormatNumber, TheLongestTextFillsTheRoomExactly) {
  EXPECT_EQ(Written(WriteNumber, -kSmallest).size(), kMaxNumberText);
}

struct DecimalCase {
  const char* field;
  double value;
};

void PrintTo(const DecimalCase& c, std::ostream* out) { *out << '"' << c.field << '"'; }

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
                      DecimalCase{"+.5e1x", 5}, DecimalCase{"1e-999", 0}),
    [](const ::testing::TestParamInfo<DecimalCase>& row) {
      return NameOf(row.index, row.param.field);
    });

}  // namespace
}  // namespace laytint

namespace laytint {
namespace {

// Reference: printf's "%.14e" digits, trailing zeros dropped, placed by the exponent.
std::string Reference(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const char* e = std::strchr(buf, 'e');
  const int exponent = std::atoi(e + 1);
  const bool negative = buf[0] == '-';
  std::string digits;
  for (const char* p = buf + (negative ? 1 : 0); p < e; ++p) {
    if (*p != '.') digits += *p;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") return "0";
  std::string text = negative ? "-" : "";
  if (exponent < 0) return text + "0." + std::string(-exponent - 1, '0') + digits;
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

TEST(FormatNumber, TheGeneralConversionIsPrintfsRoundingWithoutZeros) {
  std::mt19937_64 engine(12345);
  for (int i = 0; i < 20000; ++i) {
    const long long k = static_cast<long long>(engine() % 2000000000ULL) - 1000000000LL;
    const double hundredths = static_cast<double>(k) / 100;
    EXPECT_EQ(Written(WriteNumberGeneral, hundredths), Reference(hundredths)) << k;
    const double any = std::bit_cast<double>(engine());
    if (std::isfinite(any)) {
      EXPECT_EQ(Written(WriteNumberGeneral, any), Reference(any))
          << std::bit_cast<std::uint64_t>(any);
    }
  }
  for (double value : {0.01, -0.01, 0.1, 0.05, 842.0, 1190.5, -33.4, 122.8, 9999999999999.99}) {
    EXPECT_EQ(Written(WriteNumberGeneral, value), Reference(value)) << value;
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

namespace laytint {
namespace {

using NumberWriter = char* (*)(char*, double);

// The shapes of value the sweep draws, each with either sign.
enum class Shape {
  PageHundredths,   // whole hundredths of a point on the largest sheets, as the mapping cuts them
  LimitHundredths,  // whole hundredths up to the limit readers take, ±2147483647
  HundredthsOfEveryLength,  // 1 to 17 digits: across 2^43 and 10^15
  BesideHundredths,         // a few doubles above or below a whole hundredth
  NearHalfHundredths,       // a few doubles around k + 0.5 hundredths
  Computed,                 // sums, scalings and widths as the drawing computes them, not cut
  TinyAndHuge,              // 10^-330 .. 10^308
  AnyBits,                  // every finite double, subnormals included
};

struct ShapeCase {
  Shape shape;
  const char* name;
  int count;
};

// Uniform in [-bound, bound].
long long Uniform(std::mt19937_64& engine, long long bound) {
  return static_cast<long long>(engine() % (2 * static_cast<unsigned long long>(bound) + 1)) -
         bound;
}

double StepAway(double value, long long steps) {
  for (; steps > 0; --steps) value = std::nextafter(value, kInfinity);
  for (; steps < 0; ++steps) value = std::nextafter(value, -kInfinity);
  return value;
}

double Draw(Shape shape, std::mt19937_64& engine) {
  const double sign = engine() % 2 == 0 ? 1 : -1;
  switch (shape) {
    case Shape::PageHundredths:
      return static_cast<double>(Uniform(engine, 1440000)) / 100;
    case Shape::LimitHundredths:
      return static_cast<double>(Uniform(engine, 214748364799)) / 100;
    case Shape::HundredthsOfEveryLength: {
      const int digits = 1 + static_cast<int>(engine() % 17);
      const auto k = static_cast<long long>(
          engine() % static_cast<unsigned long long>(std::pow(10.0, digits)));
      return sign * static_cast<double>(k) / 100;
    }
    case Shape::BesideHundredths: {
      const long long k = static_cast<long long>(engine() >> (engine() % 64));
      const double value = static_cast<double>(k % 1000000000000000) / 100;
      return sign * StepAway(value, Uniform(engine, 3));
    }
    case Shape::NearHalfHundredths: {
      const long long k = Uniform(engine, 214748364799);
      return StepAway((static_cast<double>(k) + 0.5) / 100, Uniform(engine, 3));
    }
    case Shape::Computed: {
      const double a = static_cast<double>(Uniform(engine, 1440000)) / 100;
      const double b = static_cast<double>(Uniform(engine, 1440000)) / 100;
      constexpr double kScales[] = {1, 2, 0.3, 0.37, 7.3, 10, 0.1};
      const double scale = kScales[engine() % 7];
      switch (engine() % 4) {
        case 0:
          return a + b;
        case 1:
          return scale * a;
        case 2:
          return sign * scale * (2.84 * (static_cast<double>(engine() % 200000) / 10000));
        default:
          return 842 - a;
      }
    }
    case Shape::TinyAndHuge:
      return sign * std::ldexp(static_cast<double>(engine() >> 11), -53) *
             std::pow(10.0, static_cast<double>(Uniform(engine, 319) - 11));
    case Shape::AnyBits:
      return std::bit_cast<double>(engine());
  }
  return 0;
}

struct Difference {
  double value;
  std::string got;
  std::string expected;
};

// The first of `count` values of `shape` (drawn from `seed`) that `write` writes otherwise than
// the general conversion.
std::optional<Difference> FirstDifference(NumberWriter write, const ShapeCase& shape,
                                          std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  char got[kMaxNumberText];
  char expected[kMaxNumberText];
  for (int i = 0; i < shape.count; ++i) {
    const double value = Draw(shape.shape, engine);
    const std::string_view a(got, static_cast<std::size_t>(write(got, value) - got));
    const std::string_view b(
        expected, static_cast<std::size_t>(WriteNumberGeneral(expected, value) - expected));
    if (a != b) return Difference{value, std::string(a), std::string(b)};
  }
  return std::nullopt;
}

constexpr ShapeCase kShapes[] = {
    {Shape::PageHundredths, "page hundredths", 3000000},
    {Shape::LimitHundredths, "hundredths to the limits", 2400000},
    {Shape::HundredthsOfEveryLength, "hundredths of every length", 1000000},
    {Shape::BesideHundredths, "beside hundredths", 1000000},
    {Shape::NearHalfHundredths, "near half hundredths", 1000000},
    {Shape::Computed, "computed", 1000000},
    {Shape::TinyAndHuge, "tiny and huge", 300000},
    {Shape::AnyBits, "any bits", 300000},
};

std::string Describe(const std::optional<Difference>& difference) {
  if (!difference) return "none";
  char bits[32];
  std::snprintf(bits, sizeof bits, "%.17g", difference->value);
  return std::string(bits) + ": '" + difference->got + "', general '" + difference->expected + "'";
}

TEST(WriteNumber, AgreesWithTheGeneralConversionOnMillionsOfValues) {
  for (const ShapeCase& shape : kShapes) {
    const auto difference = FirstDifference(WriteNumber, shape, 2024);
    EXPECT_FALSE(difference.has_value()) << shape.name << ": " << Describe(difference);
  }
}

// The sweep can fail: a shortcut that takes every value as its nearest whole hundredths, with
// no test of how near, is caught beside and between whole hundredths.
char* WriteNearestHundredths(char* out, double value) {
  if (!(std::fabs(value) < 1e12)) return WriteNumberGeneral(out, value);
  return WriteNumber(out, static_cast<double>(std::llround(value * 100)) / 100);
}

TEST(WriteNumber, TheSweepCatchesAShortcutThatDoesNotTestHowNear) {
  for (const ShapeCase& shape : kShapes) {
    if (shape.shape != Shape::BesideHundredths && shape.shape != Shape::NearHalfHundredths)
      continue;
    EXPECT_TRUE(FirstDifference(WriteNearestHundredths, shape, 2024).has_value()) << shape.name;
  }
}

}  // namespace
}  // namespace laytint
