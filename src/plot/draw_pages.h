#pragma once
// The drawing of a plot's pages, whatever the output: every layer and hole pass of every page,
// then on each page the density map, the scale bar, the key and the title block. The key goes
// where it covers nothing drawn (plot/key_placement.h): where one is asked for, what every
// pass and the density map ink is noted on a coarse grid of its page.
//
// The passes read the design once, all of them together, each drawing on a segment of its
// page (spread over threads, see plot/feed_passes.h), where every page offers segments; else,
// and when asked to, each pass reads the design afresh, one after another on its page's canvas
// (the plain way, which the single read equals byte for byte).
#include <cstdint>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "draw/canvas.h"
#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/plot_options.h"
#include "plot/page_plan.h"
#include "plot/rats_density.h"
#include "util/progress.h"

namespace laytint {

// One page to draw: its plan, its canvas and the segments it offers (null: none).
struct PageToDraw {
  const PagePlan* plan = nullptr;
  Canvas* canvas = nullptr;
  ContentSegments* segments = nullptr;
  // Where a key that finds no room on the page gets a page of its own (null: nowhere; it is
  // left out).
  OutputDocument* document = nullptr;
};

// What the pages are drawn from and how. Everything is the caller's and outlives the drawing.
struct PageDrawing {
  const DesignInUse* design = nullptr;
  const DesignSource* source = nullptr;  // the design's file, open: every pass reads it
  const PlotOptions* options = nullptr;
  const PageSetup* page = nullptr;
  const DensityGrid* density = nullptr;  // null: no density map
  DensityRandom* random = nullptr;       // the density stars' shapes, for every page
  // Called on this thread with the bytes of the design read over all passes; what it throws
  // stops the drawing and reaches the caller. Also called as segments are placed.
  ProgressFn progress;
  unsigned threads = 0;  // see ShapeFeed; the bytes are the same for any number
  bool inOrder = false;  // every pass reading the design afresh, even where segments are offered
  LeftOutTally* leftOut = nullptr;  // where every page counts what it leaves out
};

struct DrawnPages {
  // A key was asked for on a plot in black: it has no colours to key and was left out.
  bool keyWithoutColours = false;
  // What became of a page's key where it is not in its page's drawing: none to draw, on a page
  // of its own, left out (messages for the front end, one for each page).
  std::vector<std::string> keyNotes;
};

// Draws `pages` in order. Throws LaytintError when the design cannot be read or does not hold
// what the load found in it.
DrawnPages DrawPages(const std::vector<PageToDraw>& pages, const PageDrawing& drawing);

}  // namespace laytint
