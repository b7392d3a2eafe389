#pragma once
// What each layer's plot draws, element by element: every record that draws on a layer (a
// LINE, ARC or SOP record, a VIA or PAD record with the line before it that shapes it, an SSS
// hole mark) is one element of that layer, and every record the hole pass draws one element of
// the holes. The elements are found by running the plot's own passes over the design, each
// record's drawing summed up by an ElementCanvas: what is compared is exactly what is drawn.
//
// A record's drawing is one element however many passes draw it alike (a hole drawn on every
// layer, a pad on every inner layer): the element holds the set of those passes. So a design of
// pads and holes costs a few elements a record, not one for every layer.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "draw/canvas.h"
#include "draw/page_setup.h"
#include "draw/plot_options.h"

namespace laytint {

// The name the hole pass's elements go by, beside the layers' identifiers (no layer is called
// so).
inline constexpr const char* kHolesPassName = "holes";

// Net keys: 0 for no net; a net that the net configuration names is known by its name (the
// key's top bit set), any other by its number.
inline constexpr std::uint64_t kNamedNetBit = std::uint64_t{1} << 63;

// A set of passes, bit i for pass i: every layer that can be chosen, and the holes.
using PassSet = std::uint64_t;
inline constexpr std::size_t kMostPasses = 64;

inline constexpr PassSet PassBit(std::uint32_t pass) { return PassSet{1} << pass; }

struct DrawnElement {
  std::uint64_t shape;  // ElementCanvas's shape of the record's drawing
  std::uint64_t net;    // the record's net key
  std::int64_t x;       // the drawing's lower left point, design units
  std::int64_t y;
  PassSet passes;  // the passes that draw it so: layers by index, the holes last
};
static_assert(sizeof(DrawnElement) == 40);

// The options the passes draw with when elements are compared: as laytint-plot draws by
// default (solid display, black, every hole), so that a width is part of the drawing and a net
// is not.
PlotOptions ComparedDrawing();

// The net key of net number `net` of a design whose nets are named `names`.
std::uint64_t NetKey(double net, const NetNames& names);

// The most elements `design`'s records can draw, from the bytes of its data section (every
// element takes more than a few bytes of it); 0 when its sections are not known.
std::uint64_t MostElements(const DesignInUse& design);

// Reads `source` (the file of `design`, open) once and appends to `elements` every element
// that the passes of `layers` (identifiers, in drawing order) and then the hole pass draw;
// an element's passes are its layers' indexes in `layers`, the holes' is layers.size(). At most
// kMostPasses - 1 layers. A record that an output would leave out of the design's own page
// drawn in `style` (a number beyond what readers take) is no element: it is noted in `leftOut`.
// `bytesRead` (may be empty) is called now and then with the bytes read so far; what it throws
// stops the reading. Throws LaytintError when the design cannot be read, or was written while
// it was read.
void CollectElements(const DesignInUse& design, const DesignSource& source,
                     std::span<const std::string> layers, const CanvasStyle& style,
                     std::vector<DrawnElement>& elements, LeftOutTally& leftOut,
                     const std::function<void(std::uint64_t)>& bytesRead = {});

// The page a design's records are checked against in `style` (see CollectElements), as a plot of
// the design alone sets it up.
PageSetup CheckedPage(const DesignInUse& design, const CanvasStyle& style);

}  // namespace laytint
