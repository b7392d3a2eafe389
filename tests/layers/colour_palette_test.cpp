/*
 * Checks the two colour lookups against fixed tables of cases: PaletteColour maps a stroke index
 * to a colour, and NetColour takes a net's entry from a list read earlier and colours it through
 * the same palette. Each result is turned into the text of a canvas colour call by
 * testing::ColourCall, so every case states its colour as that text. Each parameterised case is
 * named through its own PrintTo, which PrintToStringParamName turns into the test name.
 */
#include "layers/colour_palette.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/recording_canvas.h"

namespace laytint {
namespace {

struct StrokeCase {
  double index;
  const char* colour;
};

// The index as the case's name: "Index3_5", "IndexMinus2", "IndexNaN".
std::string IndexName(double index) {
  // NaN takes a fixed name before to_chars is reached.
  if (std::isnan(index)) return "IndexNaN";
  char text[32];
  // to_chars writes the shortest text that reads back as the same double, so 3.0000000000000004
  // keeps all its digits and its name differs from that of 3.
  const char* const end = std::to_chars(text, text + sizeof text, index).ptr;
  std::string name = "Index";
  // Test names hold only letters, digits and underscores, so the sign and point are replaced and a
  // plus is dropped: -2 gives "IndexMinus2", 3.5 gives "Index3_5", and 1e300, written "1e+300",
  // gives "Index1e300".
  for (const char* c = text; c != end; ++c) {
    if (*c == '-') {
      name += "Minus";
    } else if (*c == '.') {
      name += '_';
    } else if (*c != '+') {
      name += *c;
    }
  }
  return name;
}

void PrintTo(const StrokeCase& row, std::ostream* out) { *out << IndexName(row.index); }

class PaletteColourTest : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(PaletteColourTest, LooksTheIndexUpByValue) {
  EXPECT_EQ(testing::ColourCall(PaletteColour(GetParam().index)), GetParam().colour) << GetParam().index;
}

// The coloured cases lie in 0 to 14, 20 to 31 and at 100; 15 to 19, 32, 99, 101, negatives,
// fractions, 1e300 and NaN all give black, the same text as index 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteColourTest,
    ::testing::Values(StrokeCase{0, "Colour(0 0 0)"}, StrokeCase{1, "Colour(0 0 1)"},
                      StrokeCase{3, "Colour(1 0 1)"}, StrokeCase{7, "Colour(0.5 0.5 0.5)"},
                      StrokeCase{8, "Colour(0 0 0)"}, StrokeCase{11, "Colour(0.39 0 0.39)"},
                      StrokeCase{14, "Colour(0.5 0.5 0.25)"}, StrokeCase{20, "Colour(0.92 0.61 0.58)"},
                      StrokeCase{23, "Colour(0.52 0.84 0.46)"}, StrokeCase{31, "Colour(0.91 0.6 0.61)"},
                      StrokeCase{100, "Colour(1 1 1)"}, StrokeCase{-2, "Colour(0 0 0)"},
                      StrokeCase{-1, "Colour(0 0 0)"}, StrokeCase{15, "Colour(0 0 0)"},
                      StrokeCase{19, "Colour(0 0 0)"}, StrokeCase{32, "Colour(0 0 0)"},
                      StrokeCase{99, "Colour(0 0 0)"}, StrokeCase{101, "Colour(0 0 0)"},
                      StrokeCase{-3, "Colour(0 0 0)"}, StrokeCase{3.5, "Colour(0 0 0)"},
                      StrokeCase{99.9, "Colour(0 0 0)"}, StrokeCase{1e300, "Colour(0 0 0)"},
                      StrokeCase{std::numeric_limits<double>::quiet_NaN(), "Colour(0 0 0)"},
                      // the key is the number's decimal text: this one reads "3"
                      StrokeCase{3.0000000000000004, "Colour(1 0 1)"}),
    ::testing::PrintToStringParamName());

struct NetCase {
  const char* name;
  std::vector<double> list;
  double net;
  const char* colour;
};

void PrintTo(const NetCase& row, std::ostream* out) { *out << row.name; }

class NetColourTest : public ::testing::TestWithParam<NetCase> {};

TEST_P(NetColourTest, ColoursANetByItsEntry) {
  EXPECT_EQ(testing::ColourCall(NetColour(GetParam().list, GetParam().net)), GetParam().colour) << GetParam().net;
}

// Net 1 reads 5, net 2 reads 0 and net 3 reads 12; with four entries, net 4 is beyond the list.
// The -1 at position 0 leaves net 0 black whether it is looked up or not.
const std::vector<double> kNets{-1, 5, 0, 12};

// Nets without an entry (beyond the list, no list read, not a whole number) are black.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetColourTest,
    ::testing::Values(NetCase{"FirstEntry", kNets, 1, "Colour(0 1 1)"},
                      NetCase{"EntryOfColourZero", kNets, 2, "Colour(0 0 0)"},
                      NetCase{"LastEntry", kNets, 3, "Colour(0 0.5 0)"},
                      NetCase{"NetZero", kNets, 0, "Colour(0 0 0)"},
                      NetCase{"NegativeNet", kNets, -1, "Colour(0 0 0)"},
                      NetCase{"BeyondTheList", kNets, 4, "Colour(0 0 0)"},
                      NetCase{"FractionalNet", kNets, 1.5, "Colour(0 0 0)"},
                      NetCase{"HugeNet", kNets, 1e30, "Colour(0 0 0)"},
                      NetCase{"NoListRead", {}, 1, "Colour(0 0 0)"},
                      NetCase{"FractionalColour", {-1, 2.5}, 1, "Colour(0 0 0)"},
                      NetCase{"ColourHundredIsWhite", {-1, 100}, 1, "Colour(1 1 1)"}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
