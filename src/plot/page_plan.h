#pragma once
// The pages of a plot: what each draws and what names it.
#include <string>
#include <vector>

#include "draw/plot_options.h"

namespace laytint {

struct PagePlan {
  std::string name;                 // the bookmark and title block's name; empty: the suffix
  std::vector<std::string> layers;  // in drawing order
  std::string ownLayer;             // the layer the page is for (its holes by layer); may be empty
  bool densityMap = false;
};

// The pages of a plot: one for all layers, or one for each layer (OUTLB, when chosen, framing
// every page instead of having one of its own), with the density map on the RATSB page, or on
// a page of its own at the end when RATSB is not chosen.
std::vector<PagePlan> PlanPages(const PlotOptions& options);

// The name of the density map's own page.
inline constexpr const char* kDensityPageName = "density";

}  // namespace laytint
