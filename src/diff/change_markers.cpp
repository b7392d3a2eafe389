#include "diff/change_markers.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "util/units.h"

namespace laytint {

namespace {

// The ring lies this far beyond the cluster's corners on paper (3 mm): clear of the change it
// rings, and large enough to be seen on a whole board's sheet when the change is a hair.
constexpr double kRingMarginPt = 8.5;
// The ring's stroke on paper: a fine pen's line (0.2 mm), thin beside the drawing it rings.
constexpr double kRingWidthPt = 0.57;
// The number's size, and its room from the ring: small text that names, not covers.
constexpr double kNumberSizePt = 6;
constexpr double kNumberGapPt = 1;
// cos 45°: the number sits where the ring's diagonal up and right meets it.
constexpr double kDiagonal = 0.70710678118654752;

}  // namespace

ChangeMarkers::ChangeMarkers(const PageSetup& page, const CanvasStyle& style,
                             const DiffPalette& palette)
    : page_(page), style_(style), palette_(palette) {
  const double unitsPerPt = kDesignUnitsPerMm / (kPointsPerMm * style.scale);
  marginUnits_ = kRingMarginPt * unitsPerPt;
  widthUnits_ = kRingWidthPt * unitsPerPt;
}

MarkerRing ChangeMarkers::RingOf(const ChangeCluster& cluster) const {
  const DesignBox& box = cluster.box;
  const double width = static_cast<double>(box.x1 - box.x0);
  const double height = static_cast<double>(box.y1 - box.y0);
  return MarkerRing{(static_cast<double>(box.x0) + static_cast<double>(box.x1)) / 2,
                    (static_cast<double>(box.y0) + static_cast<double>(box.y1)) / 2,
                    std::hypot(width, height) / 2 + marginUnits_};
}

PagePoint ChangeMarkers::CentreOf(const MarkerRing& ring) const {
  return MapPoint(ring.cx, ring.cy, page_, style_.scale, style_.mirror);
}

double ChangeMarkers::RadiusPt(const MarkerRing& ring) const {
  return ToPoints(ring.radius, style_.scale);
}

PagePoint ChangeMarkers::NumberAt(const MarkerRing& ring, ElementClass elementClass) const {
  const PagePoint centre = CentreOf(ring);
  const double reach = RadiusPt(ring) * kDiagonal + kNumberGapPt;
  // What was added sits where the removed was as often as not (a track moved a hair, a hole
  // made larger): its number goes down and right, the others' up and right, so that the two
  // do not print over each other.
  if (elementClass == ElementClass::Added) {
    return PagePoint{centre.x + reach, centre.y - reach - kNumberSizePt};
  }
  return PagePoint{centre.x + reach, centre.y + reach};
}

void ChangeMarkers::Draw(Canvas& canvas, std::span<const MarkedCluster> clusters) const {
  // Rings of one class that fall together (a hole changed on every layer of a page of them
  // all) are drawn once, their numbers told together beside it: "4-6,9".
  struct Marked {
    MarkerRing ring;
    ElementClass elementClass;
    std::vector<std::size_t> numbers;
  };
  std::vector<Marked> marked;
  std::map<std::tuple<int, double, double, double>, std::size_t> byRing;
  for (const MarkedCluster& entry : clusters) {
    const ChangeCluster& cluster = *entry.cluster;
    const MarkerRing ring = RingOf(cluster);
    const auto [at, added] = byRing.try_emplace(
        std::tuple{static_cast<int>(cluster.elementClass), ring.cx, ring.cy, ring.radius},
        marked.size());
    if (added) marked.push_back(Marked{ring, cluster.elementClass, {}});
    marked[at->second].numbers.push_back(entry.number);
  }
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const Marked& entry = marked[i];
    canvas.SelectColour(palette_.Of(entry.elementClass));
    canvas.DrawCircle(widthUnits_, entry.ring.cx, entry.ring.cy, entry.ring.radius);
    if (i < kNumberedMarkers) {
      canvas.DrawText(NumberAt(entry.ring, entry.elementClass), kNumberSizePt,
                      NumbersText(entry.numbers));
    }
  }
}

std::string NumbersText(std::span<const std::size_t> numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (!text.empty()) text += ',';
    text += std::to_string(numbers[i]);
    if (last > i) text += (last == i + 1 ? "," : "-") + std::to_string(numbers[last]);
    i = last + 1;
  }
  return text;
}

}  // namespace laytint
