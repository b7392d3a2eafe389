#pragma once
// The rings that make every change of a comparison's page found at a glance: a thin circle in
// its class's colour around each cluster of the change list, with the cluster's number as the
// list tells it beside the ring, drawn over everything else of the page. Lengths in design
// units (1/10000 mm) unless named `Pt`.
#include <cstddef>
#include <span>
#include <string>

#include "diff/change_list.h"
#include "diff/class_canvas.h"
#include "draw/canvas.h"
#include "draw/page_setup.h"

namespace laytint {

// A cluster as a page marks it: its number in the change list (1..) and the cluster.
struct MarkedCluster {
  std::size_t number = 0;
  const ChangeCluster* cluster = nullptr;
};

// Numbers written beside the rings of one page, at most: the first this many clusters of a
// page are numbered, the rest ringed alone. A ring is a circle, cheap in every output; a
// number is text, which the viewer's page keeps apart and draws with the browser's font, and
// thousands of them would only cover the board.
inline constexpr std::size_t kNumberedMarkers = 500;

// The ring of a cluster: centred on its box, half the box's diagonal plus a margin that shows
// on paper whatever the scale (see ChangeMarkers).
struct MarkerRing {
  double cx = 0;
  double cy = 0;
  double radius = 0;
};

// Ascending numbers as a ring tells them: runs of three or more as "first-last", the rest one
// by one, joined by commas ("1-3,5,7,8").
std::string NumbersText(std::span<const std::size_t> numbers);

class ChangeMarkers {
 public:
  // For pages mapped by `page` and `style` (its scale, the drawing's, and its mirror).
  ChangeMarkers(const PageSetup& page, const CanvasStyle& style, const DiffPalette& palette);

  MarkerRing RingOf(const ChangeCluster& cluster) const;
  // The point where a ring's number starts: beside the ring, up and to the right on paper
  // (what was added: down and to the right), mirrored or not.
  PagePoint NumberAt(const MarkerRing& ring, ElementClass elementClass) const;
  // A ring's centre on the page, and its radius in points.
  PagePoint CentreOf(const MarkerRing& ring) const;
  double RadiusPt(const MarkerRing& ring) const;

  // Draws the ring of each of `clusters` on `canvas`, and the numbers of the first
  // kNumberedMarkers; rings of one class that fall together are drawn once, with their numbers
  // together (NumbersText).
  void Draw(Canvas& canvas, std::span<const MarkedCluster> clusters) const;

 private:
  const PageSetup& page_;
  CanvasStyle style_;
  DiffPalette palette_;
  double marginUnits_;  // the ring's margin beyond the box's corners
  double widthUnits_;   // the ring's stroke
};

}  // namespace laytint
