#pragma once
// What a save draws between the prologue and the title block: one layer pass per entry of
// LayerList (the design opened afresh for each), the hole pass of HoleMode, and the rats
// density map when RATMITUDOBTN is set.
#include <cstdint>

#include "pads/rats_density.h"
#include "pdf/save_pdf.h"

namespace laytint {

// `density`: the grid to draw when RATMITUDOBTN is set (null: none drawn). `seed` seeds the
// stars' random shapes. The returned body keeps pointers to nothing but `density`.
SaveBody MakePlotBody(const DensityGrid* density, std::uint64_t seed);

// Seed from the clock, for saves without an explicit seed.
std::uint64_t ClockSeed();

}  // namespace laytint
