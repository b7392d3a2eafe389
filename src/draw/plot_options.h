#pragma once
// What a plot is to show: the operator's choices in the core's own terms. The window and the
// command line each fill it in from their own controls; everything below them reads only
// this. All lengths are named with their unit.
#include <string>
#include <vector>

#include "util/units.h"

namespace laytint {

enum class Display {
  Solid,    // tracks in their width
  Outline,  // wide tracks as outlines, the rest as single lines
};

enum class Colouring {
  Black,         // layers in their pass colour, records black
  NetColours,    // each record in the colour of its net
  LayerColours,  // each layer in its own colour
};

enum class HoleMarks {
  None,
  All,           // every pad, via and SSS hole, after all layers
  ByFirstLayer,  // pad and via holes of the first plotted layer only; all SSS holes
};

enum class Pages {
  Single,    // every layer on one page
  PerLayer,  // a page for each layer, all with the same mapping; OUTLB framing every page
};

// The largest scale a plot takes (the window's box and every command line hold to it).
inline constexpr double kMaxScale = 10;

struct PlotOptions {
  // Layer identifiers in drawing order (later ones paint over earlier ones); see
  // InDrawingOrder for making one from any selection.
  std::vector<std::string> layers{"OUTLB"};
  Display display = Display::Solid;
  bool mirror = false;  // a bottom view
  Colouring colouring = Colouring::Black;
  HoleMarks holes = HoleMarks::All;
  bool densityMap = false;      // the rats density map over the layers
  bool metalMaskCheck = true;   // check crosses where a metal-mask opening has no pad
  bool titleBlock = true;
  bool ruler = false;   // a scale bar in the lower right corner
  bool legend = false;  // a key of the layer or net colours in the lower left (none in black)
  double singleLineWidthMm = 0.0001;  // outline display: narrower tracks are single lines
  double scale = 1;                   // above 0 and at most kMaxScale
  // A millimetre of board maps to 72/25.4 points (a 100 % print measures true) instead of the
  // drawing's own 2.84; captions still state `scale`.
  bool exactScale = false;
  std::string nameSuffix = "FILE";    // the output is named <design base>_<suffix>.PDF (UTF-8)
  Pages pages = Pages::Single;

  bool Solid() const { return display == Display::Solid; }
  // Points per millimetre of board at scale 1.
  double PointsPerMm() const { return exactScale ? kTruePointsPerMm : kPointsPerMm; }
  // The factor the mapping applies to the drawing's own 2.84 points per mm: `scale`, or with
  // `exactScale` the scale that turns 2.84 into 72/25.4.
  double DrawingScale() const {
    return exactScale ? scale * (kTruePointsPerMm / kPointsPerMm) : scale;
  }
};

}  // namespace laytint
