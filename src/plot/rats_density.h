#pragma once
// The rats density map: counts of rats lines per 1 mm cell, drawn as coloured stars.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "draw/canvas.h"
#include "draw/page_setup.h"
#include "util/progress.h"

namespace laytint {

inline constexpr double kDensityCell = 10000;  // 1 mm in design units

// Counts per 1 mm cell from the design origin. At most 2^22 cells (16 MiB) whatever the
// extents: a side of 2048 cells when both sides are longer, else the long side is cut so the
// product stays within the limit. Rats lines are counted only in the cells inside the grid.
struct DensityGrid {
  int lastColumn = -1;  // RoundDown(maxX / 10000) + 2 (bounded)
  int lastRow = -1;     // RoundDown(maxY / 10000) + 2 (bounded)
  // Column-major: counts[c * (lastRow + 1) + r]; empty (all cells 0) when the design has no
  // rats line.
  std::vector<std::uint32_t> counts;

  std::uint32_t At(int c, int r) const;
};

// Uniform numbers in [0, 1) for the stars' shapes; one generator serves a whole map.
class DensityRandom {
 public:
  explicit DensityRandom(std::uint64_t seed) : engine_(seed) {}
  double Next();  // 53 random bits, the same on every platform

 private:
  std::mt19937_64 engine_;
};

// Reads `source` to its end; throws LaytintError when it cannot be read.
DensityGrid ComputeRatsDensity(const DesignSource& source, const DesignExtents& extents,
                               const ProgressFn& progress = {});

struct StarVertex {
  double x;
  double y;
};

// One star for each counted cell, coloured by its count against the largest. A star is never
// smaller than 0.1 pt on the page (the width the page writes for a stroke too thin to show):
// where a 1 mm cell prints smaller (scales below about 0.0352), the cells are summed in squares
// of as many millimetres a side as print at least 0.1 pt, each square one star of its size. So
// the map has at most one star for each 0.1 pt square of its drawing, and a rats line adds at
// most two for each 0.1 pt of its length there (and one for each cell it crosses): the file a
// small design makes stays small at any scale, where a tiny scale draws the whole map as one
// star.
void DrawRatsDensity(const DensityGrid& grid, Canvas& canvas, const PageSetup& page, double scale,
                     bool mirror, DensityRandom& random);
// A star on the lower-left corner (x, y) of a square of `side` design units.
void MakeDensityStar(double x, double y, double count, double max, Canvas& canvas,
                     const PageSetup& page, double scale, bool mirror, DensityRandom& random,
                     double side = kDensityCell);
void FillDensityStar(const std::array<StarVertex, 10>& vertices, double count, double max,
                     Canvas& canvas, const PageSetup& page, double scale, bool mirror);

}  // namespace laytint
