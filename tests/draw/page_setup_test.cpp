/*
 * Tests that SetUpPage picks a sheet and its orientation from the design's extents and scale, and
 * that the design-to-point mapping cuts to hundredths of a point. A table of extents, each on,
 * just above or just below a class bound, is checked against the label, the media box text and
 * three offsets. Offsets are printed with FormatNumber, so stray floating digits must match
 * exactly. The cases are worked examples: 10000 design units are 2.84 points, and on oversize
 * sheets the design gets a 100-point margin on each side.
 */
#include "draw/page_setup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pdf/pdf_document.h"
#include "util/number_text.h"

namespace laytint {
namespace {

// Extents in design units that put a side of the design exactly on, or one step below, a
// class bound: 2.84 × (v / 10000) is 595, 2383, just above 842 (no double gives 842 itself).
constexpr double k595 = 2095070.4225352115;
constexpr double kBelow595 = 2095070.4225352108;
constexpr double kAbove842 = 2964788.7323943665;
constexpr double kBelow842 = 2964788.732394366;
constexpr double k2383 = 8390845.070422536;
constexpr double kBelow2383 = 8390845.070422534;

// One expected sheet. The media box is compared as the text MediaBoxText gives. In every row the
// mirror offset equals the sheet's width.
struct PageCase {
  const char* name;
  DesignExtents extents;
  double scale;
  const char* label;
  const char* mediaBox;
  const char* offsetX;  // in the number format, so the computed double shows
  const char* offsetY;
  const char* mirror;
};

// Offsets are compared in the number format, so a computed double such as
// 5.684341886080802e-14 (half of one step below the sheet) shows as it is kept.
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class SetUpPageTest : public ::testing::TestWithParam<PageCase> {};

// Every value comes from one call to SetUpPage, so a wrong sheet class shows as a mismatch in all
// five fields at once.
TEST_P(SetUpPageTest, ChoosesTheSheetAndCentresTheDesign) {
  const PageSetup page = SetUpPage(GetParam().extents, GetParam().scale);
  EXPECT_EQ(page.paperLabel, GetParam().label);
  EXPECT_EQ(MediaBoxText(page), GetParam().mediaBox);
  EXPECT_EQ(FormatNumber(page.pageOffsetX), GetParam().offsetX);
  EXPECT_EQ(FormatNumber(page.pageOffsetY), GetParam().offsetY);
  EXPECT_EQ(FormatNumber(page.mirrorOffset), GetParam().mirror);
}

// All extents zero. At scale 1 it still gets an A4 landscape sheet, and at scale 2 an A3 one.
constexpr DesignExtents kEmptyDesign{};

DesignExtents FromOrigin(double maxX, double maxY) {
  return {.minX = 0, .maxX = maxX, .minY = 0, .maxY = maxY};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetUpPageTest,
    ::testing::Values(PageCase{"EmptyDesign", kEmptyDesign, 1, "A4 横", " 842  595", "122.8",
                               "70.3", "842"},
                      // the offset is kept as computed: -1.40000000000002, not -1.4
                      PageCase{"EmptyDesignAtScale2", kEmptyDesign, 2, "A3 横", "1190  842",
                               "-1.40000000000002", "-33.4", "1190"},
                      PageCase{"SquareIsPortrait", FromOrigin(2000000, 2000000), 1, "A4 縦",
                               " 595  842", "13.5", "137", "595"},
                      PageCase{"Oversize900mm", FromOrigin(9000000, 1000000), 1, "A0以上 横",
                               "2756 484", "100", "100", "2756"},
                      PageCase{"OversizePortraitWithFraction",
                               {.minX = 100000, .maxX = 1334000, .minY = -50000, .maxY = 9950000},
                               1,
                               "A0以上 縦",
                               "550.456 3040",
                               "71.6",
                               "114.2",
                               "550.456"},
                      PageCase{"LongSideAbove842IsA3", FromOrigin(kAbove842, 1000000), 1, "A3 横",
                               "1190  842", "174", "279", "1190"},
                      PageCase{"LongSideBelow842IsA4", FromOrigin(kBelow842, 1000000), 1, "A4 横",
                               " 842  595", "0.000000000000056843418860808", "155.5", "842"},
                      PageCase{"PortraitLongSideAbove842IsA3", FromOrigin(1000000, kAbove842), 1,
                               "A3 縦", " 842 1190", "279", "174", "842"},
                      PageCase{"ShortSide595IsA3", FromOrigin(2500000, k595), 1, "A3 横",
                               "1190  842", "240", "123.5", "1190"},
                      PageCase{"ShortSideBelow595IsA4", FromOrigin(2500000, kBelow595), 1, "A4 横",
                               " 842  595", "66", "0.000000000000056843418860808", "842"},
                      PageCase{"LongSide2383IsOversize", FromOrigin(k2383, 1000000), 1, "A0以上 横",
                               "2583 484", "100", "100", "2583"},
                      PageCase{"LongSideBelow2383IsA1", FromOrigin(kBelow2383, 1000000), 1, "A1 横",
                               "2383 1683", "0.000000000000227373675443232", "699.5", "2383"},
                      PageCase{"ShortSideDecidesA0", FromOrigin(7000000, 6500000), 1, "A0 横",
                               "3370 2383", "691", "268.5", "3370"}),
    [](const ::testing::TestParamInfo<PageCase>& param) { return std::string(param.param.name); });

// ---- mapping design units to page points --------------------------------------------------

struct ToPointsCase {
  // Design units in, scale applied, and the exact double expected back.
  double design;
  double scale;
  double points;
};

TEST(ToPoints, CutsToHundredthsBeforeScaling) {
  // For 12345, 3.50598 points is cut to 3.50. For −1, −0.000284 is cut down to −0.01, not up to 0.
  // For scale 2, the cut 2.84 is doubled to 5.68.
  const ToPointsCase cases[] = {
      {10000, 1, 2.84}, {10000, 2, 5.68},   {100, 1, 0.02},  // 2.84 hundredths cut to 2
      {12345, 1, 3.5},  {-10000, 1, -2.84}, {1, 1, 0},      {-1, 1, -0.01},
  };
  for (const ToPointsCase& c : cases) {
    EXPECT_EQ(ToPoints(c.design, c.scale), c.points) << c.design << " at scale " << c.scale;
  }
}

TEST(MapPoint, AddsTheOffsetsMirrorsXAndCutsToHundredths) {
  // Offsets set by hand rather than through SetUpPage, so each mapped value can be traced by hand.
  PageSetup page;
  page.pageOffsetX = 100;
  page.pageOffsetY = 50;
  page.mirrorOffset = 842;
  // Mirrored: 842 − (0 + 100) = 742. Y is never mirrored.
  EXPECT_EQ(MapPoint(0, 0, page, 1, true).x, 742);
  EXPECT_EQ(MapPoint(0, 0, page, 1, true).y, 50);
  EXPECT_EQ(MapPoint(100000, 12345, page, 1, false).x, 128.4);
  EXPECT_EQ(MapPoint(100000, 12345, page, 1, false).y, 53.5);
  // 100000 units are 28.4 points, plus 100 gives 128.4, and mirrored that is 842 − 128.4 = 713.6.
  EXPECT_EQ(MapPoint(100000, 0, page, 1, true).x, 713.6);
  // Below zero the cut still goes down: -13.599999999999994 becomes -13.6, not -13.59.
  EXPECT_EQ(MapPoint(-400000, 0, page, 1, false).x, -13.6);
}

}  // namespace
}  // namespace laytint
