#include "plot/rats_density.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_record.h"
#include "design/line_reader.h"
#include "design/record_fields.h"
#include "util/number_text.h"

namespace laytint {

namespace {

// The grid holds at most 2^22 cells (16 MiB of counts), whatever the extents say: a side of
// 2048 mm when both sides are long, or a longer side when the other is short. Cells beyond
// are not counted, like cells left of or below the design origin.
constexpr std::int64_t kMaxDensityCells = std::int64_t{1} << 22;
constexpr std::int64_t kMaxDensitySide = std::int64_t{1} << 11;  // its square root
// Spare cells beyond the extents' largest X and Y.
constexpr double kSpareCells = 2;

// The rats lines: RATSB's mask, field 5 exactly "1"; end points in fields 8 to 11.
constexpr std::string_view kRatsMask = "1";
constexpr std::size_t kRatsFields = 12;
constexpr std::size_t kMaskField = 5, kX1 = 8, kY1 = 9, kX2 = 10, kY2 = 11;

// Last index of a grid side for the extents' largest coordinate; -1 when the side is empty.
std::int64_t LastIndexFor(double maxCoordinate) {
  const double last = RoundDown(maxCoordinate / kDensityCell) + kSpareCells;
  if (!(last >= 0)) return -1;
  return static_cast<std::int64_t>(std::min(last, static_cast<double>(kMaxDensityCells - 1)));
}

DensityGrid SizeGrid(const DesignExtents& extents) {
  std::int64_t columns = LastIndexFor(extents.maxX) + 1;
  std::int64_t rows = LastIndexFor(extents.maxY) + 1;
  DensityGrid grid;
  if (columns == 0 || rows == 0) return grid;
  if (columns * rows > kMaxDensityCells) {
    if (columns <= kMaxDensitySide) {
      rows = kMaxDensityCells / columns;
    } else if (rows <= kMaxDensitySide) {
      columns = kMaxDensityCells / rows;
    } else {
      columns = rows = kMaxDensitySide;
    }
  }
  grid.lastColumn = static_cast<int>(columns - 1);
  grid.lastRow = static_cast<int>(rows - 1);
  return grid;
}

void AddToCell(DensityGrid& grid, double c, double r) {
  std::uint32_t& cell =
      grid.counts[static_cast<std::size_t>(c) * static_cast<std::size_t>(grid.lastRow + 1) +
                  static_cast<std::size_t>(r)];
  if (cell != std::numeric_limits<std::uint32_t>::max()) ++cell;
}

// Walks one rats line through the grid. Only the cells inside the grid are visited: the
// accumulator jumps over the steps before the first of them in one multiplication, so a line
// that reaches far outside costs no more than one that crosses the grid.
void CountRatsLine(DensityGrid& grid, double x1, double y1, double x2, double y2) {
  if (!(x1 < x2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const double c1 = RoundDown(x1 / kDensityCell);
  const double r1 = RoundDown(y1 / kDensityCell);
  const double dx = std::fabs(x2 - x1);
  const double dy = std::fabs(y2 - y1);
  const double nc = RoundDown(dx / kDensityCell);
  const double nr = RoundDown(dy / kDensityCell);
  const double s = y2 - y1 < 0 ? -1 : 1;
  const double lastColumn = grid.lastColumn;
  const double lastRow = grid.lastRow;

  if (dx > dy) {
    // Along X; the row follows the slope and is held at 0 from below.
    const double slope = dy == 0 ? 0 : s * dy / dx;
    const double first = std::max(c1, 0.0);
    const double last = std::min(c1 + nc, lastColumn);
    if (!(first <= last)) return;
    double acc = (first - c1) * slope;
    for (double c = first; c <= last; ++c) {
      acc = acc + slope;
      double r = RoundDown(acc) + r1;
      if (r <= 0) r = 0;
      if (!(r <= lastRow)) continue;
      AddToCell(grid, c, r);
    }
    return;
  }

  // Along Y, in the direction of the line (also when dx = dy); the column is held at 0.
  const double slope = dx == 0 ? 0 : dx / dy;
  double first, last;
  if (s > 0) {
    first = std::max(r1, 0.0);
    last = std::min(r1 + nr, lastRow);
    if (!(first <= last)) return;
  } else {
    first = std::min(r1, lastRow);
    last = std::max(r1 - nr, 0.0);
    if (!(first >= last)) return;
  }
  double acc = std::fabs(first - r1) * slope;
  for (double r = first; s > 0 ? r <= last : r >= last; r += s) {
    acc = acc + slope;
    double c = RoundDown(acc) + c1;
    if (c <= 0) c = 0;
    if (!(c <= lastColumn)) continue;
    AddToCell(grid, c, r);
  }
}

struct StarOffset {
  double fraction;
  bool random;  // scaled by its own random factor from 1 to 1.5
};

// P1 to P10: the five points of an irregular star and its inner corners, clockwise from the
// top, in fractions of one cell.
constexpr std::array<std::pair<StarOffset, StarOffset>, 10> kStar{{
    {{0, false}, {0.4818, true}},
    {{0.225, true}, {0.123, true}},
    {{0.5, true}, {0.14, true}},
    {{0.27, true}, {-0.1, true}},
    {{0.51, true}, {-0.5, true}},
    {{0.01, true}, {-0.15, true}},
    {{-0.33, true}, {-0.45, true}},
    {{-0.14, true}, {-0.03, true}},
    {{-0.45, true}, {0.13, true}},
    {{-0.09, true}, {0.123, true}},
}};

// Thresholds of the colour ramp: blue to green below 0.1, green to yellow up to 0.3, then red.
constexpr double kGreenAt = 0.1;
constexpr double kYellowAt = 0.3;
// The widths of the two upper ramps, written out: 0.3 − 0.1 in doubles is not 0.2.
constexpr double kGreenToYellow = 0.2;
constexpr double kYellowToRed = 0.7;

// The smallest side a star's square takes on the page: the width the page writes for a stroke
// too thin to show. A star smaller than that is no shape, only a speck among its neighbours.
constexpr double kSmallestSquarePt = 0.1;

// Cells per side of the square one star stands for at `scale`: 1 while a 1 mm cell prints at
// least kSmallestSquarePt, else as many as make it, up to the whole grid in one square.
int CellsPerSquare(const DensityGrid& grid, double scale) {
  const double cellPt = ToPoints(kDensityCell, scale);
  if (cellPt >= kSmallestSquarePt) return 1;
  const int wholeGrid = std::max(grid.lastColumn, grid.lastRow);
  // At the smallest scales the quotient is infinite: one square then holds the grid.
  const double cells = std::ceil(kSmallestSquarePt / cellPt);
  return cells < wholeGrid ? static_cast<int>(cells) : wholeGrid;
}

// Counts of the drawn cells (column and row 1 on) summed in squares of `cells` a side,
// column-major like the grid's: squares[c * rows + r].
std::vector<std::uint64_t> SumInSquares(const DensityGrid& grid, int cells, int columns, int rows) {
  std::vector<std::uint64_t> squares(static_cast<std::size_t>(columns) *
                                     static_cast<std::size_t>(rows));
  const std::size_t gridRows = static_cast<std::size_t>(grid.lastRow) + 1;
  for (int c = 1; c <= grid.lastColumn; ++c) {
    const std::uint32_t* column = grid.counts.data() + static_cast<std::size_t>(c) * gridRows;
    std::uint64_t* square =
        squares.data() + static_cast<std::size_t>((c - 1) / cells) * static_cast<std::size_t>(rows);
    int inSquare = 0;
    for (int r = 1; r <= grid.lastRow; ++r) {
      *square += column[r];
      if (++inSquare == cells) {
        inSquare = 0;
        ++square;
      }
    }
  }
  return squares;
}

}  // namespace

std::uint32_t DensityGrid::At(int c, int r) const {
  if (c < 0 || r < 0 || c > lastColumn || r > lastRow || counts.empty()) return 0;
  return counts[static_cast<std::size_t>(c) * static_cast<std::size_t>(lastRow + 1) +
                static_cast<std::size_t>(r)];
}

double DensityRandom::Next() {
  constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;
  return static_cast<double>(engine_() >> 11) * kTwoToMinus53;
}

DensityGrid ComputeRatsDensity(const DesignSource& source, const DesignExtents& extents,
                               const ProgressFn& progress) {
  DensityGrid grid = SizeGrid(extents);
  LineReader design(source);
  bool inData = false;
  int sinceYield = 0;
  std::string_view line;
  std::array<std::string_view, kRatsFields> fields;
  for (;;) {
    if (++sinceYield >= kLinesPerYield) {
      sinceYield = 0;
      if (progress) progress(design.BytesConsumed(), design.FileSize());
    }
    if (!design.Next(line)) break;
    if (line.empty()) continue;
    // The map reads to the end of the file: rats lines after "#RATS" count too.
    if (line[0] == '#') {
      if (StartsWith(line, "#DATA")) inData = true;
      continue;
    }
    if (!inData || line[0] != 'L' || !StartsWith(line, "LINE ")) continue;
    if (SplitLeadingFields(line, fields) < kRatsFields || fields[kMaskField] != kRatsMask) continue;
    if (grid.lastColumn < 0 || grid.lastRow < 0) continue;
    // The counts take their memory at the first rats line: a design without any needs none.
    if (grid.counts.empty()) {
      grid.counts.assign(static_cast<std::size_t>(grid.lastColumn + 1) *
                             static_cast<std::size_t>(grid.lastRow + 1),
                         0);
    }
    CountRatsLine(grid, ReadDecimal(fields[kX1]), ReadDecimal(fields[kY1]),
                  ReadDecimal(fields[kX2]), ReadDecimal(fields[kY2]));
  }
  return grid;
}

void DrawRatsDensity(const DensityGrid& grid, Canvas& canvas, const PageSetup& page, double scale,
                     bool mirror, DensityRandom& random) {
  // Column 0 and row 0 collect counts but are neither drawn nor part of the maximum.
  if (grid.lastColumn < 1 || grid.lastRow < 1 || grid.counts.empty()) return;
  const int cells = CellsPerSquare(grid, scale);
  const int columns = (grid.lastColumn - 1) / cells + 1;
  const int rows = (grid.lastRow - 1) / cells + 1;
  const double side = cells * kDensityCell;
  const auto draw = [&](const auto* counts, std::size_t stride) {
    // Most of a grid is empty: the columns without a count are passed over after one look.
    std::vector<int> counted;
    std::uint64_t max = 0;
    for (int c = 0; c < columns; ++c) {
      const auto* column = counts + static_cast<std::size_t>(c) * stride;
      std::uint64_t any = 0;
      for (int r = 0; r < rows; ++r) any |= column[r];
      if (any == 0) continue;
      counted.push_back(c);
      for (int r = 0; r < rows; ++r) max = std::max<std::uint64_t>(max, column[r]);
    }
    for (const int c : counted) {
      const auto* column = counts + static_cast<std::size_t>(c) * stride;
      for (int r = 0; r < rows; ++r) {
        if (column[r] == 0) continue;
        // The star sits on the lower-left corner of its square's first cell.
        MakeDensityStar(kDensityCell * (1 + c * cells), kDensityCell * (1 + r * cells),
                        static_cast<double>(column[r]), static_cast<double>(max), canvas, page,
                        scale, mirror, random, side);
      }
    }
  };
  if (cells == 1) {
    // The grid's own cells from (1, 1) on.
    const std::size_t gridRows = static_cast<std::size_t>(grid.lastRow) + 1;
    draw(grid.counts.data() + gridRows + 1, gridRows);
  } else {
    draw(SumInSquares(grid, cells, columns, rows).data(), static_cast<std::size_t>(rows));
  }
}

void MakeDensityStar(double x, double y, double count, double max, Canvas& canvas,
                     const PageSetup& page, double scale, bool mirror, DensityRandom& random,
                     double side) {
  const auto offset = [&random, side](const StarOffset& o) {
    if (!o.random) return o.fraction * side;
    const double k = side * (1 + random.Next() / 2);
    return o.fraction * k;
  };
  std::array<StarVertex, 10> vertices{};
  for (std::size_t i = 0; i < kStar.size(); ++i) {
    // X before Y: the random numbers are drawn in this order.
    const double ox = offset(kStar[i].first);
    const double oy = offset(kStar[i].second);
    vertices[i] = StarVertex{x + ox, y + oy};
  }
  FillDensityStar(vertices, count, max, canvas, page, scale, mirror);
}

void FillDensityStar(const std::array<StarVertex, 10>& vertices, double count, double max,
                     Canvas& canvas, const PageSetup& page, double scale, bool mirror) {
  // The ratio cut to two decimals: 29 of 100 gives 0.28, as 100 × 0.29 is just below 29.
  const double t = RoundDown(100 * (count / max)) / 100;
  double red, green, blue;
  if (t < kGreenAt) {
    red = 0;
    green = t / kGreenAt;
    blue = 1 - t / kGreenAt;
  } else if (t <= kYellowAt) {
    red = (t - kGreenAt) / kGreenToYellow;
    green = 1;
    blue = 0;
  } else {
    red = 1;
    green = 1 - (t - kYellowAt) / kYellowToRed;
    blue = 0;
  }

  std::array<PagePoint, 10> corners{};
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    double px = ToPoints(vertices[i].x, scale) + page.pageOffsetX;
    const double py = ToPoints(vertices[i].y, scale) + page.pageOffsetY;
    if (mirror) px = page.mirrorOffset - px;
    corners[i] = PagePoint{px, py};
  }
  canvas.FillPolygon(corners, Colour{red, green, blue});
}

}  // namespace laytint
