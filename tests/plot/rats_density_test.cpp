/*
 * Tests the rats density map. ComputeRatsDensity reads the rats lines of a design file and counts
 * each grid cell (kDensityCell, 10000 units) that every line walks through, on a grid sized from
 * the design extents. DrawRatsDensity puts one randomly jittered star on a PDF canvas per counted
 * cell, or per square of cells at small scales, coloured by its count against the largest count.
 * MakeDensityStar builds the ten vertices from DensityRandom draws and FillDensityStar writes them
 * as a filled path. The draw tests compare the written PDF lines exactly, so the rounding and the
 * order of random draws both matter.
 */
#include "plot/rats_density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/design_file.h"
#include "support/pdf_lines.h"
#include "util/errors.h"
#include "util/number_text.h"

namespace laytint {
namespace {

using testing::DesignFile;
using Calls = std::vector<std::string>;
using Cell = std::pair<int, int>;  // column, row

// The stars drawn on a real PDF canvas whose stroke colour starts blue, read back as its lines
// after that blue.
class PdfLines {
 public:
  // Blue is restated before any drawing, so FillDensityStar's closing restore of the stroke colour
  // shows as "0 0 1 RG".
  PdfLines() { lines_.canvas().RestateColour(Colour{0, 0, 1}); }
  operator Canvas&() { return lines_; }  // NOLINT: drawn on as a canvas
  Calls calls() {
    Calls lines = lines_.calls();
    // Drops the line the blue restatement wrote, so the calls start with the first star's "q".
    lines.erase(lines.begin());
    return lines;
  }

 private:
  testing::PdfLines lines_;
};

// Extents whose grid has columns 0..8 and rows 0..7.
DesignExtents SmallBoard() {
  DesignExtents e;
  e.minX = 0;
  e.minY = 0;
  e.maxX = 60000;
  e.maxY = 50000;
  return e;
}

std::string RatsLine(double x1, double y1, double x2, double y2, const char* kind = "LINE 16") {
  char buf[256];
  // Field 5 holds the rats mask "1" and fields 8 to 11 hold the ends; %.17g carries every double
  // through the text exactly.
  std::snprintf(buf, sizeof buf, "%s 0 0 0 1 100 0 %.17g %.17g %.17g %.17g", kind, x1, y1, x2, y2);
  return buf;
}

// Only non-zero cells enter the map, so comparing with an expected map ignores empty cells and the
// order of the walk.
std::map<Cell, std::uint32_t> CountedCells(const DensityGrid& grid) {
  std::map<Cell, std::uint32_t> cells;
  for (int c = 0; c <= grid.lastColumn; ++c) {
    for (int r = 0; r <= grid.lastRow; ++r) {
      if (grid.At(c, r) != 0) cells[{c, r}] = grid.At(c, r);
    }
  }
  return cells;
}

DensityGrid Compute(const std::vector<std::string>& lines, const DesignExtents& extents) {
  DesignFile file(lines);
  return ComputeRatsDensity(file.Path(), extents);
}

struct WalkCase {
  const char* name;
  double x1, y1, x2, y2;
  std::vector<Cell> cells;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class RatsWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(RatsWalkTest, CountsTheCellsTheLineWalksThrough) {
  const WalkCase& w = GetParam();
  const DensityGrid grid = Compute({"#DATA", RatsLine(w.x1, w.y1, w.x2, w.y2)}, SmallBoard());
  std::map<Cell, std::uint32_t> expected;
  // A cell listed twice is expected with a count of 2.
  for (const Cell& cell : w.cells) ++expected[cell];
  EXPECT_EQ(CountedCells(grid), expected);
}

// For example, x 5000 to 35000 lies in columns 0 to 3 and y 25000 in row 2, each counted once.
// Ends far outside the grid are clipped to columns 0..8 and rows 0..7, and a span that overflows a
// double counts nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, RatsWalkTest,
    ::testing::Values(
        WalkCase{"HorizontalFromColumnZero",
                 5000,
                 25000,
                 35000,
                 25000,
                 {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        WalkCase{"VerticalIsSwappedAndWalksDown",
                 15000,
                 10000,
                 15000,
                 42000,
                 {{1, 4}, {1, 3}, {1, 2}, {1, 1}}},
        // The accumulator moves before the first cell: rows 2, 1, 0 and −1 held at 0.
        WalkCase{"NegativeSlopeIsHeldAtRowZero",
                 12000,
                 39000,
                 48000,
                 11000,
                 {{1, 2}, {2, 1}, {3, 0}, {4, 0}}},
        WalkCase{"ZeroLengthCountsOnce", 25000, 35000, 25000, 35000, {{2, 3}}},
        WalkCase{"EqualSpansWalkAlongY", 10000, 10000, 30000, 30000, {{2, 1}, {3, 2}, {4, 3}}},
        WalkCase{"ColumnsLeftOfTheOriginAreNotCounted",
                 -1e12,
                 5000,
                 25000,
                 5000,
                 {{0, 0}, {1, 0}, {2, 0}}},
        WalkCase{"ColumnsBeyondTheGridAreNotCounted", 70000, 5000, 1e15, 5000, {{7, 0}, {8, 0}}},
        WalkCase{"ColumnOfAYWalkIsHeldAtZero",
                 -30000,
                 10000,
                 -29000,
                 40000,
                 {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        WalkCase{"RowsAboveTheGridAreNotCounted",
                 15000,
                 1e12,
                 15000,
                 0,
                 {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}},
        WalkCase{"DownwardWalkFromFarAboveEntersAtTheTopRow",
                 15000,
                 1e12,
                 16000,
                 0,
                 {{1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},
        WalkCase{"RowsBelowTheOriginAreNotCounted", 5000, -1e12, 5000, 15000, {{0, 0}, {0, 1}}},
        WalkCase{"LineBeyondTheGridCountsNothing", 1e14, 1e14, 2e14, 2e14, {}},
        WalkCase{"SpansTooLargeForDoublesCountNothing", -1e308, -1e308, 1e308, 1e308, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(RatsDensityTest, TakesRatsLinesFromDataToTheEndOfTheFile) {
  const DensityGrid grid = Compute(
      {
          RatsLine(5000, 15000, 5000, 15000),  // before "#DATA"
          "#DATA",
          RatsLine(15000, 15000, 15000, 15000, "LINE 1"),    // the type number is not checked
          "LINE 16 0 0 0 01 100 0 25000 15000 25000 15000",  // mask text, not value
          "LINE 16 0 0 0 1 100 0 25000 15000 25000",         // too short
          "LINE 16 0 0 0 80000000 100 0 25000 15000 25000 15000",
          "LINE16 0 0 0 1 100 0 25000 15000 25000 15000", "#RATS",
          RatsLine(35000, 15000, 35000, 15000, "LINE 48"),  // after "#RATS" too
      },
      SmallBoard());
  EXPECT_EQ(CountedCells(grid), (std::map<Cell, std::uint32_t>{{{1, 1}, 1}, {{3, 1}, 1}}));
}

TEST(RatsDensityTest, CountsAddUp) {
  const DensityGrid grid =
      Compute({"#DATA", RatsLine(5000, 25000, 35000, 25000), RatsLine(15000, 10000, 15000, 42000),
               RatsLine(15000, 25000, 15000, 25000)},
              SmallBoard());
  // Cell (1, 2) is crossed by the horizontal line, the vertical line and the single point, so it
  // holds 3.
  EXPECT_EQ(grid.At(1, 2), 3u);
  EXPECT_EQ(grid.At(1, 1), 1u);
  // At answers 0 for any column or row outside 0..lastColumn and 0..lastRow.
  EXPECT_EQ(grid.At(-1, 2), 0u);
  EXPECT_EQ(grid.At(9, 2), 0u);
  EXPECT_EQ(grid.At(1, 8), 0u);
}

TEST(RatsDensityTest, DesignWithoutRatsLinesHasTheGridsSizeButNoCountsAndDrawsNothing) {
  // A track of another layer (mask 200), where a rats line would have mask 1.
  const DensityGrid grid =
      Compute({"#DATA", "LINE 16 0 0 0 200 100 0 5000 25000 35000 25000"}, SmallBoard());
  EXPECT_EQ(grid.lastColumn, 8);
  EXPECT_EQ(grid.lastRow, 7);
  // Without a counted rats line the grid keeps its size but holds no counts, and At still answers
  // 0.
  EXPECT_TRUE(grid.counts.empty());
  EXPECT_EQ(grid.At(1, 1), 0u);
  // Scale 0.001 also goes through the grouping into squares, and it writes nothing either.
  for (const double scale : {1.0, 0.001}) {
    testing::PdfLines canvas;
    DensityRandom random(1);
    DrawRatsDensity(grid, canvas, PageSetup{}, scale, false, random);
    EXPECT_TRUE(canvas.calls().empty()) << scale;
  }
}

TEST(RatsDensityTest, UnreadableFileThrowsNamingIt) {
  try {
    ComputeRatsDensity("/nonexistent/board.ORV", SmallBoard());
    FAIL();
  } catch (const LaytintError& e) {
    // The error message carries the path that could not be read.
    EXPECT_NE(std::string(e.what()).find("/nonexistent/board.ORV"), std::string::npos);
  }
}

struct GridSizeCase {
  const char* name;
  double maxX, maxY;
  int lastColumn, lastRow;
};

void PrintTo(const GridSizeCase& c, std::ostream* os) { *os << c.name; }

class DensityGridSizeTest : public ::testing::TestWithParam<GridSizeCase> {};

// Two spare cells beyond the largest X and Y; at most 2^22 cells whatever the extents.
TEST_P(DensityGridSizeTest, CoversTheExtentsWithinTheCellLimit) {
  DesignExtents extents;
  extents.maxX = GetParam().maxX;
  extents.maxY = GetParam().maxY;
  // A counted line is needed because a grid without counts leaves `counts` empty; the ±1e300 ends
  // also walk across the whole capped grid.
  const DensityGrid grid = Compute(
      {"#DATA", RatsLine(-1e300, -1e300, 1e300, 1e300), RatsLine(0, 5000, 1e300, 5000)}, extents);
  EXPECT_EQ(grid.lastColumn, GetParam().lastColumn);
  EXPECT_EQ(grid.lastRow, GetParam().lastRow);
  EXPECT_EQ(grid.counts.size(), static_cast<std::size_t>(grid.lastColumn + 1) *
                                    static_cast<std::size_t>(grid.lastRow + 1));
  EXPECT_LE(grid.counts.size(), std::size_t{1} << 22);
}

// Default gives 2000000 / 10000 + 2 = 202 and 1500000 / 10000 + 2 = 152. Capped grids hold exactly
// 2^22 cells: 2048 × 2048, or 524288 × 8 when one side needs only 8 cells. JustOverTheLimit asks
// for 2049 × 2049 and gets 2048 × 2048.
INSTANTIATE_TEST_SUITE_P(
    Extents, DensityGridSizeTest,
    ::testing::Values(GridSizeCase{"Default", 2000000, 1500000, 202, 152},
                      GridSizeCase{"JustBelowACell", 59999, 50000, 7, 7},
                      GridSizeCase{"NegativeExtentsGiveNoCells", -50000, -50000, -1, -1},
                      GridSizeCase{"BothSidesAbsurd", 1e300, 1e300, 2047, 2047},
                      GridSizeCase{"LongSideAbsurd", 1e300, 50000, 524287, 7},
                      GridSizeCase{"TallSideAbsurd", 50000, 1e300, 7, 524287},
                      GridSizeCase{"JustOverTheLimit", 20470000, 20470000, 2047, 2047}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DensityRandomTest, TakesTheTop53BitsOfTheEngine) {
  // The first number of the 64-bit Mersenne Twister seeded 5489 is 14514284786278117030.
  DensityRandom random(5489);
  // That output's top 53 bits, divided by 2^53, give this value.
  EXPECT_EQ(random.Next(), 0.7868209548678019);
  // Ten thousand further draws must all lie in [0, 1) and come near both ends.
  double low = 1, high = 0;
  for (int i = 0; i < 10000; ++i) {
    const double u = random.Next();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
    low = std::min(low, u);
    high = std::max(high, u);
  }
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
}

// Mirroring subtracts the printed X from mirrorOffset, which defaults to 842 here.
PageSetup Page(double offsetX, double offsetY, double mirrorOffset = 842) {
  PageSetup page;
  page.pageOffsetX = offsetX;
  page.pageOffsetY = offsetY;
  page.mirrorOffset = mirrorOffset;
  return page;
}

struct FillCase {
  const char* name;
  double count, max;
  const char* fill;
};

void PrintTo(const FillCase& row, std::ostream* out) { *out << row.name; }

class DensityColourTest : public ::testing::TestWithParam<FillCase> {};

// Only the fill colour, the second line, is checked; count over max sets the point on the ramp.
TEST_P(DensityColourTest, RunsFromBlueThroughGreenAndYellowToRed) {
  PdfLines canvas;
  std::array<StarVertex, 10> vertices{};
  FillDensityStar(vertices, GetParam().count, GetParam().max, canvas, Page(0, 0), 1, false);
  ASSERT_GE(canvas.calls().size(), 2u);
  EXPECT_EQ(canvas.calls()[1], std::string("WriteLine(") + GetParam().fill + ")");
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, DensityColourTest,
    ::testing::Values(FillCase{"ThreeTenthsYellow", 3, 10, "1.00 1.00 0.00 rg"},
                      FillCase{"FullRed", 10, 10, "1.00 0.00 0.00 rg"},
                      FillCase{"OneTwentiethBlueGreen", 1, 20, "0.00 0.50 0.50 rg"},
                      // t = 0.28, not 0.29: 100 × 0.29 is just below 29.
                      FillCase{"TwentyNineHundredthsCutDown", 29, 100, "0.90 1.00 0.00 rg"},
                      FillCase{"OneTenthGreen", 1, 10, "0.00 1.00 0.00 rg"},
                      FillCase{"SevenTenthsOrange", 7, 10, "1.00 0.43 0.00 rg"},
                      FillCase{"OneThousandthBlue", 1, 1000, "0.00 0.00 1.00 rg"}),
    ::testing::PrintToStringParamName());

TEST(FillDensityStarTest, WritesTheFilledStarAndRestoresTheStrokeColour) {
  const std::array<StarVertex, 10> vertices{{{12345, 67890},
                                             {-5000, 3000},
                                             {0, 0},
                                             {99999, 1},
                                             {1000000, 1500000},
                                             {-123456, -654321},
                                             {5, 5},
                                             {35211, 35212},
                                             {2000000, 100000},
                                             {777777, 888888}}};
  PdfLines canvas;
  // A path is q, the fill colour, one m, nine l, f, Q and the stroke colour restored: 15 lines per
  // star. For example, (1000000, 1500000) prints 284 + 122.8 = 406.8 and 426 + 70.3 = 496.3.
  FillDensityStar(vertices, 5, 10, canvas, Page(122.8, 70.3), 1, false);
  EXPECT_EQ(
      canvas.calls(),
      (Calls{"WriteLine(q)", "WriteLine(1.00 0.71 0.00 rg)", "WriteLine(126.3 89.58 m)",
             "WriteLine(121.38 71.15 l)", "WriteLine(122.8 70.3 l)", "WriteLine(151.19 70.3 l)",
             "WriteLine(406.8 496.3 l)", "WriteLine(87.73 -115.53 l)", "WriteLine(122.8 70.3 l)",
             "WriteLine(132.79 80.3 l)", "WriteLine(690.8 98.7 l)", "WriteLine(343.68 322.74 l)",
             "WriteLine(f)", "WriteLine(Q)", "WriteLine(0 0 1 RG)"}));
}

struct VertexCase {
  const char* name;
  PageSetup page;
  bool mirror;
  StarVertex vertex;
  const char* line;
};

void PrintTo(const VertexCase& c, std::ostream* os) { *os << c.name; }

class StarVertexTest : public ::testing::TestWithParam<VertexCase> {};

TEST_P(StarVertexTest, IsRoundedToTwoDecimalsAsPrintfRoundsTheDouble) {
  std::array<StarVertex, 10> vertices;
  vertices.fill(GetParam().vertex);
  PdfLines canvas;
  FillDensityStar(vertices, 1, 1, canvas, GetParam().page, 1, GetParam().mirror);
  ASSERT_GE(canvas.calls().size(), 3u);
  EXPECT_EQ(canvas.calls()[2], std::string("WriteLine(") + GetParam().line + " m)");
}

// 10000 units print 2.84 points, so the mirrored X is 842 − 2.84 = 839.16 while Y stays 5.68. With
// the offset applied, 126.3 mirrors to 715.7.
INSTANTIATE_TEST_SUITE_P(
    Cases, StarVertexTest,
    ::testing::Values(
        // 2.84 − 1.40000000000002 = 1.43999999999998: rounded, where lines truncate to 1.43.
        VertexCase{"RoundsUp", Page(-1.40000000000002, 0), false, {10000, 0}, "1.44 0"},
        // 1.005 and 2.675 lie just below as doubles.
        VertexCase{"RoundsTheDoubleNotItsDecimalText", Page(1.005, 2.675), false, {0, 0}, "1 2.67"},
        VertexCase{"NoNegativeZero", Page(-0.001, -0.004), false, {0, 0}, "0 0"},
        VertexCase{"MirroredXOnly", Page(0, 0, 842), true, {10000, 20000}, "839.16 5.68"},
        VertexCase{
            "MirroredAfterTheOffset", Page(122.8, 70.3, 842), true, {12345, 67890}, "715.7 89.58"},
        VertexCase{"ScaledPoints", Page(0, 0), false, {10000, -10000}, "2.84 -2.84"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Whatever the size of the number a page takes: printf's "%.2f" read back, in the number
// format.
TEST(StarVertexTest, MatchesPrintfRoundingReadBack) {
  std::mt19937_64 engine(3);
  std::uniform_real_distribution<double> offset(-1000, 1000);
  for (int i = 0; i < 3000; ++i) {
    // Magnitudes 10^0 to 10^6 scale X up and Y down, so both long and finely fractional numbers
    // are checked.
    const double magnitude = std::pow(10.0, i % 7);  // corners up to 10^9 points
    const double x = offset(engine) * magnitude;
    const double y = -offset(engine) / magnitude;
    // With all-zero vertices, the "m" point is the page offset alone.
    std::array<StarVertex, 10> vertices{};
    PdfLines canvas;
    FillDensityStar(vertices, 1, 1, canvas, Page(x, y), 1, false);
    char bx[512], by[512];
    std::snprintf(bx, sizeof bx, "%.2f", x);
    std::snprintf(by, sizeof by, "%.2f", y);
    const std::string expected = "WriteLine(" + FormatNumber(std::strtod(bx, nullptr)) + " " +
                                 FormatNumber(std::strtod(by, nullptr)) + " m)";
    ASSERT_EQ(canvas.calls().at(2), expected) << bx << " " << by;
  }
}

// The star's fractions of a cell, P1 to P10; P1's X alone takes no random factor.
constexpr double kStarFractions[10][2] = {
    {0, 0.4818},   {0.225, 0.123}, {0.5, 0.14},    {0.27, -0.1},  {0.51, -0.5},
    {0.01, -0.15}, {-0.33, -0.45}, {-0.14, -0.03}, {-0.45, 0.13}, {-0.09, 0.123}};

TEST(MakeDensityStarTest, DrawsOneNumberPerOffsetInVertexOrder) {
  const double x = 30000, y = 40000;
  DensityRandom random(7);
  PdfLines made;
  MakeDensityStar(x, y, 2, 4, made, Page(10, 20), 1, false, random);

  DensityRandom replay(7);
  std::array<StarVertex, 10> vertices{};
  for (std::size_t i = 0; i < 10; ++i) {
    double vx = x;
    // P1 keeps x unchanged. Every other vertex draws a factor 1 + Next() / 2, in [1, 1.5), first
    // for X and then for Y, and scales its fraction of a cell by it.
    if (i > 0) vx = x + kStarFractions[i][0] * (10000 * (1 + replay.Next() / 2));
    const double vy = y + kStarFractions[i][1] * (10000 * (1 + replay.Next() / 2));
    vertices[i] = {vx, vy};
  }
  PdfLines filled;
  // Same count (2 of 4) and same page, so both canvases must write identical lines.
  FillDensityStar(vertices, 2, 4, filled, Page(10, 20), 1, false);
  EXPECT_EQ(made.calls(), filled.calls());
  // Exactly 19 numbers were drawn: both generators are at the same point.
  EXPECT_EQ(random.Next(), replay.Next());
}

std::vector<std::pair<double, double>> Vertices(const Calls& calls) {
  std::vector<std::pair<double, double>> points;
  for (const std::string& call : calls) {
    double px = 0, py = 0;
    char op = 0;
    // Colour lines such as "1.00 0.71 0.00 rg" also scan three fields, taking a digit as the
    // third; only 'm' and 'l' keep a point.
    if (std::sscanf(call.c_str(), "WriteLine(%lf %lf %c)", &px, &py, &op) == 3 &&
        (op == 'm' || op == 'l')) {
      points.emplace_back(px, py);
    }
  }
  return points;
}

// On the page, each offset lies between its fraction of a cell and 1.5 times that, within the
// 0.01-point steps of the mapping.
TEST(MakeDensityStarTest, EveryMarkedOffsetTakesAFactorFrom1To1Point5) {
  DensityRandom random(2024);
  const double x = 100000, y = 100000;
  const double base = 28.4;  // 100000 units in points
  constexpr double kPointsPerUnit = 2.84 / 10000;
  // Slightly over the 0.01-point rounding step of page coordinates.
  constexpr double kStep = 0.011;
  double lowest = 2, highest = 0;
  for (int star = 0; star < 200; ++star) {
    PdfLines canvas;
    MakeDensityStar(x, y, 1, 1, canvas, Page(0, 0), 1, false, random);
    const auto points = Vertices(canvas.calls());
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(points[0].first, base);
    for (std::size_t i = 0; i < 10; ++i) {
      const double offsets[2] = {points[i].first - base, points[i].second - base};
      for (int axis = 0; axis < 2; ++axis) {
        const double nominal = kStarFractions[i][axis] * 10000 * kPointsPerUnit;
        if (std::fabs(nominal) < 0.25) continue;  // too short to measure the factor
        const double factor = offsets[axis] / nominal;
        const double slack = kStep / std::fabs(nominal);
        EXPECT_GE(factor, 1 - slack) << "P" << i + 1;
        EXPECT_LE(factor, 1.5 + slack) << "P" << i + 1;
        lowest = std::min(lowest, factor);
        highest = std::max(highest, factor);
      }
    }
  }
  // Over 200 stars, the factors must come close to both ends of the range.
  EXPECT_LT(lowest, 1.02);
  EXPECT_GT(highest, 1.48);
}

// Columns 0..3, rows 0..3, counts set by hand.
DensityGrid HandGrid(std::initializer_list<std::pair<Cell, std::uint32_t>> cells) {
  DensityGrid grid;
  grid.lastColumn = 3;
  grid.lastRow = 3;
  grid.counts.assign(16, 0);
  for (const auto& [cell, count] : cells) {
    // Counts are stored column by column: index = column × 4 rows + row.
    grid.counts[static_cast<std::size_t>(cell.first * 4 + cell.second)] = count;
  }
  return grid;
}

Calls DrawGrid(const DensityGrid& grid, std::uint64_t seed, bool mirror = false) {
  PdfLines canvas;
  DensityRandom random(seed);
  DrawRatsDensity(grid, canvas, Page(0, 0, 842), 1, mirror, random);
  return canvas.calls();
}

TEST(DrawRatsDensityTest, OneStarPerCountedCellColumnByColumn) {
  // Column 0 and row 0 neither get stars nor raise the maximum.
  const DensityGrid grid =
      HandGrid({{{0, 2}, 50}, {{2, 0}, 50}, {{2, 3}, 2}, {{3, 1}, 2}, {{1, 1}, 1}});
  const Calls calls = DrawGrid(grid, 1);
  // Column 0 and row 0 drop out, leaving (1,1) = 1, (2,3) = 2 and (3,1) = 2: three stars of 15
  // lines each, coloured against the maximum of 2.
  ASSERT_EQ(calls.size(), 3u * 15);
  EXPECT_EQ(calls[1], "WriteLine(1.00 0.71 0.00 rg)");  // 1 of 2
  EXPECT_EQ(calls[16], "WriteLine(1.00 0.00 0.00 rg)");
  EXPECT_EQ(calls[31], "WriteLine(1.00 0.00 0.00 rg)");
  // P1 sits straight above the cell's lower-left corner: column 1, then column 2, then 3.
  const auto points = Vertices(calls);
  ASSERT_EQ(points.size(), 30u);
  EXPECT_EQ(points[0].first, 2.84);
  EXPECT_EQ(points[10].first, 5.68);
  EXPECT_EQ(points[20].first, 8.52);
  EXPECT_GT(points[10].second, 8.52);  // cell (2, 3): above y = 30000
  EXPECT_LT(points[20].second, 8.52);  // cell (3, 1)
}

TEST(DrawRatsDensityTest, EmptyGridDrawsNothing) {
  // The only counts are in column 0 or row 0, or the grid has no cells at all, so neither a star
  // nor a colour is written.
  EXPECT_TRUE(DrawGrid(HandGrid({{{0, 1}, 4}, {{3, 0}, 9}}), 1).empty());
  EXPECT_TRUE(DrawGrid(DensityGrid{}, 1).empty());
}

TEST(DrawRatsDensityTest, SameSeedSameStarsOtherSeedOtherShapes) {
  const DensityGrid grid = HandGrid({{{1, 1}, 1}, {{2, 2}, 3}, {{3, 3}, 2}});
  const Calls first = DrawGrid(grid, 99);
  EXPECT_EQ(DrawGrid(grid, 99), first);
  const Calls other = DrawGrid(grid, 100);
  ASSERT_EQ(other.size(), first.size());
  EXPECT_NE(other, first);
  for (std::size_t star = 0; star < 3; ++star) {
    // Only the shape follows the seed. The colour does not, and P1's X takes no random factor, so
    // the 15-character prefix "WriteLine(2.84 " matches.
    EXPECT_EQ(other[star * 15 + 1], first[star * 15 + 1]);  // same colour
    EXPECT_EQ(other[star * 15 + 2].substr(0, 15), first[star * 15 + 2].substr(0, 15));  // P1 X
  }
}

TEST(DrawRatsDensityTest, MirroredStarsAreMirroredVertexByVertex) {
  const DensityGrid grid = HandGrid({{{1, 1}, 1}, {{3, 2}, 3}});
  const auto plain = Vertices(DrawGrid(grid, 5));
  const auto mirrored = Vertices(DrawGrid(grid, 5, true));
  ASSERT_EQ(plain.size(), mirrored.size());
  ASSERT_EQ(plain.size(), 20u);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Both runs use seed 5, so the draws match: X sums to 842 within one 0.01 rounding step, and Y
    // is unchanged.
    EXPECT_NEAR(plain[i].first + mirrored[i].first, 842, 0.0100001) << i;
    EXPECT_EQ(plain[i].second, mirrored[i].second) << i;
  }
}

// Every drawn cell of the hand grid counted once.
DensityGrid FullHandGrid() {
  DensityGrid grid = HandGrid({});
  for (int c = 1; c <= 3; ++c) {
    for (int r = 1; r <= 3; ++r) grid.counts[static_cast<std::size_t>(c * 4 + r)] = 1;
  }
  return grid;
}

Calls DrawGridAt(const DensityGrid& grid, double scale, std::uint64_t seed = 1) {
  PdfLines canvas;
  DensityRandom random(seed);
  DrawRatsDensity(grid, canvas, Page(100, 100), scale, false, random);
  return canvas.calls();
}

struct SquareCase {
  const char* name;
  double scale;
  std::size_t stars;  // of the full 3 by 3 hand grid
};

void PrintTo(const SquareCase& c, std::ostream* os) { *os << c.name; }

class DensitySquareTest : public ::testing::TestWithParam<SquareCase> {};

// A cell of 1 mm prints 2.84 pt × scale; below 0.1 pt the cells go into squares that print at
// least that.
TEST_P(DensitySquareTest, CellsPrintingBelowATenthOfAPointShareAStar) {
  EXPECT_EQ(DrawGridAt(FullHandGrid(), GetParam().scale).size(), 15 * GetParam().stars);
}

// At 0.035 a cell prints 0.0994 pt, under 0.1, so 2 × 2 squares from cell (1, 1) give 4 stars over
// the 3 × 3 cells. At 0.015, three cells make 0.1278 pt, and one square covers all nine.
INSTANTIATE_TEST_SUITE_P(
    Scales, DensitySquareTest,
    ::testing::Values(SquareCase{"FullSize", 1, 9},
                      SquareCase{"CellJustAboveATenthOfAPoint", 0.0353, 9},  // 0.100252 pt
                      SquareCase{"CellJustBelowATenthOfAPoint", 0.035, 4},   // squares of 2
                      SquareCase{"ThreeCellsMakeATenthOfAPoint", 0.015, 1},  // 0.0426 pt
                      SquareCase{"SmallestScaleDrawsOneStar", 4.9406564584124654e-324, 1}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DrawRatsDensityTest, ASquaresStarTakesItsSummedCountAndItsSize) {
  // At scale 0.02 a cell prints 0.0568 pt: squares of 2 by 2 cells from cell (1, 1). Column 0
  // and row 0 stay out of the sums as they stay out of the map.
  const DensityGrid grid =
      HandGrid({{{1, 1}, 1}, {{2, 2}, 1}, {{2, 3}, 1}, {{3, 3}, 2}, {{0, 3}, 50}, {{3, 0}, 50}});
  PdfLines expected;
  DensityRandom replay(9);
  constexpr double kSquare = 2 * kDensityCell;
  // Squares start at (1,1), (1,3), (3,1) and (3,3) and sum to 2, 1, 0 and 2, so the empty (3,1)
  // square draws nothing and the maximum is 2. Each star sits at its square's corner, is sized
  // kSquare, and draws from one generator in this order.
  for (const auto& [cell, count] : {std::pair<Cell, double>{{1, 1}, 2}, {{1, 3}, 1}, {{3, 3}, 2}}) {
    MakeDensityStar(kDensityCell * cell.first, kDensityCell * cell.second, count, 2, expected,
                    Page(100, 100), 0.02, false, replay, kSquare);
  }
  EXPECT_EQ(DrawGridAt(grid, 0.02, 9), expected.calls());
}

TEST(RatsDensityEndToEndTest, ComputedGridDrawsOneStarPerNonEmptyCell) {
  const DensityGrid grid =
      Compute({"#DATA", RatsLine(5000, 25000, 35000, 25000), RatsLine(15000, 10000, 15000, 42000)},
              SmallBoard());
  // Cells (1..3, 2) and (1, 1..4), (1, 2) counted twice; (0, 2) is not drawn.
  const Calls calls = DrawGrid(grid, 3);
  // Stars run up each column, so (1, 1) is the first star and (1, 2) the second.
  ASSERT_EQ(calls.size(), 6u * 15);
  EXPECT_EQ(calls[15 + 1], "WriteLine(1.00 0.00 0.00 rg)");  // (1, 2): 2 of 2
  EXPECT_EQ(calls[1], "WriteLine(1.00 0.71 0.00 rg)");       // (1, 1): 1 of 2
}

}  // namespace
}  // namespace laytint
