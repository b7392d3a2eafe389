// The scale bar's length and the key of colours laid out through a recording canvas, and the
// key's text as the bytes a PDF holds. (Measured end to end through laytint-plot in
// tests/app/cli/ruler_legend_output_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "plot/legend.h"
#include "plot/ruler.h"
#include "support/pdf_lines.h"
#include "support/recording_canvas.h"
#include "util/cp932.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;

struct LengthCase {
  const char* name;
  double pageWidthPt;
  double scale;
  int lengthMm;
};

void PrintTo(const LengthCase& row, std::ostream* out) { *out << row.name; }

class RulerLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RulerLength, LargestRoundLengthInAFifthOfTheWidth) {
  EXPECT_EQ(RulerLengthMm(GetParam().pageWidthPt, GetParam().scale), GetParam().lengthMm);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, RulerLength,
    ::testing::Values(LengthCase{"A4FullSize", 842, 1, 50}, LengthCase{"A4Half", 842, 0.5, 100},
                      LengthCase{"A4TwoAndAHalf", 842, 2.5, 20},
                      LengthCase{"A4FiveTimes", 842, 5, 10}, LengthCase{"A3FullSize", 1190, 1, 50},
                      LengthCase{"A0FullSize", 3370, 1, 100},
                      // 50 mm is 142 points: a fifth of 710 takes it, of 709.95 not.
                      LengthCase{"FifthJustTakes50", 710, 1, 50},
                      LengthCase{"FifthJustShortOf50", 709.95, 1, 20},
                      // Not even 10 mm fits: the bar is 10 mm all the same.
                      LengthCase{"NothingFits", 842, 10, 10}),
    ::testing::PrintToStringParamName());

// "N12". (Built by appending: GCC 12 warns falsely about "N" + std::to_string.)
template <typename Number>
std::string NetName(Number number) {
  std::string name = "N";
  name += std::to_string(number);
  return name;
}

// In palette colours 0..5, none of them pale: each row draws one fill.
std::vector<KeyRow> Rows(std::size_t count) {
  std::vector<KeyRow> rows;
  for (std::size_t i = 1; i <= count; ++i) {
    rows.push_back({PaletteColour(static_cast<double>(i % 6)), NetName(i), false});
  }
  return rows;
}

struct KeyCase {
  const char* name;
  std::size_t rows;
  std::size_t lines;       // key lines drawn
  std::string topText;     // the first row's call
  std::string bottomText;  // the last row's call
};

void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

class KeyLayout : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyLayout, RowsFromTheTopDownEndingAboveTheTitleBlock) {
  testing::RecordingCanvas canvas;
  const std::vector<KeyRow> rows = Rows(GetParam().rows);
  DrawKey(canvas, rows);
  std::size_t polygons = 0;
  std::vector<std::string> texts;
  for (const std::string& call : canvas.calls) {
    if (call.starts_with("FillPolygon(")) ++polygons;
    if (call.starts_with("DrawText(")) texts.push_back(call);
  }
  EXPECT_EQ(polygons, GetParam().lines);
  if (GetParam().rows == 0) {
    EXPECT_TRUE(canvas.calls.empty());
    return;
  }
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), GetParam().topText);
  EXPECT_EQ(texts.back(), GetParam().bottomText);
  EXPECT_EQ(canvas.CurrentColour(), kBlackColour);  // the key's fills leave no stroke colour
}

INSTANTIATE_TEST_SUITE_P(
    Counts, KeyLayout,
    ::testing::Values(
        KeyCase{"NoRows", 0, 0, "", ""},
        KeyCase{"OneRow", 1, 1, "DrawText(102 30, 8, N1)", "DrawText(102 30, 8, N1)"},
        KeyCase{"ThirtyTwoRows", 32, 32, "DrawText(102 340, 8, N1)", "DrawText(102 30, 8, N32)"},
        KeyCase{"OneMore", 33, 32, "DrawText(102 350, 8, N1)", "DrawText(102 30, 8, … 1 more)"},
        KeyCase{"EightMore", 40, 32, "DrawText(102 350, 8, N1)", "DrawText(102 30, 8, … 8 more)"}),
    ::testing::PrintToStringParamName());

struct NameBytesCase {
  std::string name;      // CP932, as the design holds it
  std::string inPdf;     // as the string in the PDF holds it
  bool lostThroughUtf8;  // a round trip through UTF-8 changes the bytes
};

// A net name in the design's own bytes: the PDF takes them as they are.
TEST(KeyText, NetNamesReachThePdfAsTheDesignsBytes) {
  // 表 (95 5C: its trail byte is a backslash to a PDF reader) survives a round trip through
  // UTF-8; ∵ from the NEC rows (87 9A) comes back as the JIS row's 81 E6, and A0, a byte CP932
  // decodes to nothing, as "?".
  const std::vector<NameBytesCase> cases{{"\x95\x5C(1)", "\x95\x5C\x5C\\(1\\)", false},
                                         {"\x87\x9A", "\x87\x9A", true},
                                         {"x\xA0y", "x\xA0y", true}};
  for (const NameBytesCase& c : cases) {
    const std::string show = "WriteLine((" + c.inPdf + ") Tj     % show)";
    const auto drawn = [&](const KeyRow& row) {
      testing::PdfLines pdf;
      DrawKey(pdf, std::vector<KeyRow>{row});
      const Lines calls = pdf.calls();
      return std::find(calls.begin(), calls.end(), show) != calls.end();
    };
    EXPECT_TRUE(drawn({kBlackColour, c.name, true})) << c.inPdf;
    // The same name handed over as UTF-8 text: the comparison sees what a round trip loses.
    EXPECT_EQ(drawn({kBlackColour, Cp932ToUtf8(c.name), false}), !c.lostThroughUtf8) << c.inPdf;
  }
}

}  // namespace
}  // namespace laytint
