/*
 * DensityGrid reads zero at every cell and the random source yields zero; the computation returns
 * a default grid, and the three drawing functions return without drawing.
 */
#include "pads/rats_density.h"

namespace laytint {
// Not built yet.
std::uint32_t DensityGrid::At(int, int) const { return 0; }
double DensityRandom::Next() { return 0; }
DensityGrid ComputeRatsDensity(const std::string&, const DesignExtents&, const ProgressFn&) { return {}; }
void DrawRatsDensity(const DensityGrid&, Canvas&, const PageSetup&, double, bool, DensityRandom&) {}
void MakeDensityStar(double, double, double, double, Canvas&, const PageSetup&, double, bool, DensityRandom&) {}
void FillDensityStar(const std::array<StarVertex, 10>&, double, double, Canvas&, const PageSetup&, double, bool) {}
}  // namespace laytint
