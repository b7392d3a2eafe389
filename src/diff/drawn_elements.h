#pragma once
// What each layer's plot draws, element by element: every record that draws on a layer (a
// LINE, ARC or SOP record, a VIA or PAD record with the line before it that shapes it, an SSS
// hole mark) is one element of that layer, and every record the hole pass draws one element of
// the holes. The elements are found by running the plot's own passes over the design, each
// record's drawing summed up by an ElementCanvas: what is compared is exactly what is drawn.
//
// An element is kept in 32 bytes, so that a large design's elements fit in memory.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "draw/plot_options.h"

namespace laytint {

// The name the hole pass's elements go by, beside the layers' identifiers (no layer is called
// so).
inline constexpr const char* kHolesPassName = "holes";

// Net keys: 0 for no net; a net that the net configuration names is known by its name (the
// key's top bit set), any other by its number.
inline constexpr std::uint64_t kNamedNetBit = std::uint64_t{1} << 63;

struct DrawnElement {
  std::uint64_t shape;  // ElementCanvas's shape of the record's drawing
  std::uint64_t net;    // the record's net key
  std::int32_t x;       // the drawing's lower left point, design units (saturated)
  std::int32_t y;
  std::uint32_t pass;  // index of the pass that draws it: a layer, or the holes last
};
static_assert(sizeof(DrawnElement) == 32);

// A coordinate kept in an element: whole design units, saturated at the int32 range.
std::int32_t SaturatedCoordinate(std::int64_t value);

// The options the passes draw with when elements are compared: as laytint-plot draws by
// default (solid display, black, every hole), so that a width is part of the drawing and a net
// is not.
PlotOptions ComparedDrawing();

// The net key of net number `net` of a design whose nets are named `names`.
std::uint64_t NetKey(double net, const NetNames& names);

// Reads `source` (the file of `design`, open) once and appends to `elements` every element
// that the passes of `layers` (identifiers, in drawing order) and then the hole pass draw;
// an element's pass is its layer's index in `layers`, the holes' is layers.size().
// `bytesRead` (may be empty) is called now and then with the bytes read so far; what it throws
// stops the reading. Throws LaytintError when the design cannot be read, or was written while
// it was read.
void CollectElements(const DesignInUse& design, const DesignSource& source,
                     std::span<const std::string> layers, std::vector<DrawnElement>& elements,
                     const std::function<void(std::uint64_t)>& bytesRead = {});

}  // namespace laytint
