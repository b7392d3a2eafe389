/*
 * Builds the list of pages from the plot options: a single page with every layer, or one page per
 * chosen layer, with OUTLB added to each page's layers. The density map goes on the RATSB page, or
 * on a page of its own at the end.
 */
#include "plot/page_plan.h"

#include <algorithm>

#include "layers/layer_table.h"

namespace laytint {

std::vector<PagePlan> PlanPages(const PlotOptions& options) {
  if (options.pages == Pages::Single) {
    return {PagePlan{"", options.layers, "", options.densityMap}};
  }
  // When OUTLB is chosen, it frames each layer's page and gets no page of its own.
  const bool outline =
      std::find(options.layers.begin(), options.layers.end(), "OUTLB") != options.layers.end();
  std::vector<PagePlan> plans;
  bool densityPlaced = false;
  for (const std::string& layer : options.layers) {
    if (layer == "OUTLB") continue;
    PagePlan plan{layer,
                  outline ? InDrawingOrder(std::vector<std::string>{layer, "OUTLB"})
                          : std::vector<std::string>{layer},
                  layer, options.densityMap && layer == "RATSB"};
    densityPlaced = densityPlaced || plan.densityMap;
    plans.push_back(std::move(plan));
  }
  // Only OUTLB was chosen: it then gets the one page.
  if (plans.empty() && outline) plans.push_back(PagePlan{"OUTLB", {"OUTLB"}, "OUTLB", false});
  // No RATSB page took the map, so it gets its own page, framed by OUTLB when chosen.
  if (options.densityMap && !densityPlaced) {
    plans.push_back(PagePlan{
        kDensityPageName, outline ? std::vector<std::string>{"OUTLB"} : std::vector<std::string>{},
        "", true});
  }
  return plans;
}

}  // namespace laytint
