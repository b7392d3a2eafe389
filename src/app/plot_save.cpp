#include "app/plot_save.h"

namespace laytint {
// Not built yet.
SaveBody MakePlotBody(const DensityGrid*, std::uint64_t) { return [](SaveBodyContext&) {}; }
std::uint64_t ClockSeed() { return 0; }
}  // namespace laytint
