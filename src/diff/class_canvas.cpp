#include "diff/class_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "util/units.h"

namespace laytint {

namespace {

// What `elementClass` has of the four.
template <typename T>
const T& OfClass(ElementClass elementClass, const T& unchanged, const T& removed, const T& added,
                 const T& reassigned) {
  switch (elementClass) {
    case ElementClass::Removed:
      return removed;
    case ElementClass::Added:
      return added;
    case ElementClass::Reassigned:
      return reassigned;
    case ElementClass::Unchanged:
      break;
  }
  return unchanged;
}

// A stroke's width as drawn: 0 asks for the default.
double StrokeWidth(double width) { return width == 0 ? kDefaultWidth : width; }

// Half a filled rectangle's side as drawn: the sides come in tens of design units, halved
// downwards (as MapRectangle places them).
double RectangleHalfSide(double side) { return std::floor(side / 2) * kDesignUnitsPerSizeUnit; }

// The most of a drawing's narrowest extent its edge takes: the edge of a pad's thin outline
// that a moved pad's outline lies on leaves the new outline's colour in view between its two
// lines.
constexpr double kEdgeShare = 0.25;
// An edge is at least a design unit wide: a drawing without width still has one.
constexpr double kThinnestEdge = 1;

// Straight pieces of the half circle that rounds a stroke's end: a track 2 mm wide is then off
// the true circle by 0.02 mm at most.
constexpr int kEndPieces = 8;

// The edge of a stroke `width` wide with round ends from (x1, y1) to (x2, y2), in lines
// `edgeWidth` wide: its two sides and the half circles around its ends; a stroke without length
// is a disc.
void DrawStrokeEdge(Canvas& page, double edgeWidth, double width, double x1, double y1, double x2,
                    double y2) {
  const double half = width / 2;
  const double length = std::hypot(x2 - x1, y2 - y1);
  if (!(length > 0)) {
    page.DrawCircle(edgeWidth, x1, y1, half);
    return;
  }
  // Along the stroke and across it, half its width long.
  const double ux = (x2 - x1) / length * half;
  const double uy = (y2 - y1) / length * half;
  const double nx = -uy;
  const double ny = ux;
  page.DrawLine(edgeWidth, x1 + nx, y1 + ny, x2 + nx, y2 + ny);
  page.DrawLine(edgeWidth, x1 - nx, y1 - ny, x2 - nx, y2 - ny);
  // Around the far end from one side to the other, and around the near end back.
  for (const double sign : {1.0, -1.0}) {
    const double cx = sign > 0 ? x2 : x1;
    const double cy = sign > 0 ? y2 : y1;
    double px = cx + sign * nx;
    double py = cy + sign * ny;
    for (int i = 1; i <= kEndPieces; ++i) {
      const double angle = std::numbers::pi * i / kEndPieces;
      const double qx = cx + sign * (std::cos(angle) * nx + std::sin(angle) * ux);
      const double qy = cy + sign * (std::cos(angle) * ny + std::sin(angle) * uy);
      page.DrawLine(edgeWidth, px, py, qx, qy);
      px = qx;
      py = qy;
    }
  }
}

}  // namespace

const Colour& DiffPalette::Of(ElementClass elementClass) const {
  return OfClass(elementClass, unchanged, removed, added, reassigned);
}

DiffPalette StandardDiffPalette() {
  return {Colour{0.8, 0.8, 0.8}, Colour{1, 0, 0}, Colour{0, 0.6, 0}, Colour{0.6, 0, 0.8}};
}

DiffPalette ColourBlindDiffPalette() {
  // From the Okabe-Ito set.
  return {Colour{0.8, 0.8, 0.8}, Colour{0.9, 0.6, 0}, Colour{0, 0.45, 0.7},
          Colour{0.8, 0.47, 0.65}};
}

ElementClass TierClass(DiffTier tier) {
  switch (tier) {
    case DiffTier::Removed:
    case DiffTier::RemovedEdge:
      return ElementClass::Removed;
    case DiffTier::Reassigned:
      return ElementClass::Reassigned;
    case DiffTier::Added:
      return ElementClass::Added;
    case DiffTier::Unchanged:
      break;
  }
  return ElementClass::Unchanged;
}

ClassCanvas::ClassCanvas(const TierCanvases& tiers, ElementClassifier& classifier,
                         const DiffPalette& palette, bool oldSide, const DesignOffset& offset,
                         double edgeWidth)
    : tiers_(tiers),
      classifier_(classifier),
      palette_(palette),
      oldSide_(oldSide),
      dx_(oldSide ? static_cast<double>(offset.dx) : 0),
      dy_(oldSide ? static_cast<double>(offset.dy) : 0),
      edgeWidth_(edgeWidth) {}

void ClassCanvas::BeginRecord() {
  ElementCanvas::BeginRecord();
  held_.clear();
  net_ = 0;
}

void ClassCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  ElementCanvas::DrawLine(width, x1, y1, x2, y2);
  held_.push_back(Held{HeldKind::Line, {width, x1, y1, x2, y2}});
}

void ClassCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  ElementCanvas::DrawCircle(width, cx, cy, radius);
  held_.push_back(Held{HeldKind::Circle, {width, cx, cy, radius, 0}});
}

void ClassCanvas::FillRectangle(double cx, double cy, double width, double height) {
  ElementCanvas::FillRectangle(cx, cy, width, height);
  held_.push_back(Held{HeldKind::Rectangle, {cx, cy, width, height, 0}});
}

void ClassCanvas::EndRecord(std::uint32_t pass, RecordNet& net) {
  // A record left out of the comparison is left out of its drawing alike.
  if (held_.empty() || RecordLeftOut()) return;
  const DrawnShape drawn = Shape();
  const ElementClass elementClass =
      classifier_.Classify(pass, drawn.shape, drawn.x, drawn.y, net.Key());
  const Colour& colour = palette_.Of(elementClass);
  const auto on = [&](DiffTier tier) { return tiers_[static_cast<std::size_t>(tier)]; };
  if (oldSide_) {
    // The new design draws what it still has, in place: the old one only what went.
    if (elementClass != ElementClass::Removed) return;
    if (Canvas* const page = on(DiffTier::Removed)) {
      page->SelectColour(colour);
      DrawHeld(*page);
    }
    if (Canvas* const page = on(DiffTier::RemovedEdge)) {
      page->SelectColour(colour);
      DrawHeldEdge(*page);
    }
    return;
  }
  const DiffTier tier = elementClass == ElementClass::Added        ? DiffTier::Added
                        : elementClass == ElementClass::Reassigned ? DiffTier::Reassigned
                        : elementClass == ElementClass::Unchanged  ? DiffTier::Unchanged
                                                                   : DiffTier::Removed;
  // A new record is never removed: its tier is the old side's, left to it.
  if (tier == DiffTier::Removed) return;
  Canvas* const page = on(tier);
  if (page == nullptr) return;
  page->BeginNet(net_);
  page->SelectColour(colour);
  DrawHeld(*page);
}

void ClassCanvas::DrawHeld(Canvas& page) const {
  for (const Held& held : held_) {
    const double* v = held.values;
    switch (held.kind) {
      case HeldKind::Line:
        page.DrawLine(v[0], v[1] + dx_, v[2] + dy_, v[3] + dx_, v[4] + dy_);
        break;
      case HeldKind::Circle:
        page.DrawCircle(v[0], v[1] + dx_, v[2] + dy_, v[3]);
        break;
      case HeldKind::Rectangle:
        page.FillRectangle(v[0] + dx_, v[1] + dy_, v[2], v[3]);
        break;
    }
  }
}

void ClassCanvas::DrawHeldEdge(Canvas& page) const {
  for (const Held& held : held_) {
    const double* v = held.values;
    switch (held.kind) {
      case HeldKind::Line: {
        const double width = StrokeWidth(v[0]);
        DrawStrokeEdge(page, EdgeWidthFor(width), width, v[1] + dx_, v[2] + dy_, v[3] + dx_,
                       v[4] + dy_);
        break;
      }
      case HeldKind::Circle: {
        // A ring: its outer edge, and its inner one unless the stroke fills the circle.
        const double width = StrokeWidth(v[0]);
        const double edge = EdgeWidthFor(width);
        const double half = width / 2;
        page.DrawCircle(edge, v[1] + dx_, v[2] + dy_, v[3] + half);
        if (v[3] > half) page.DrawCircle(edge, v[1] + dx_, v[2] + dy_, v[3] - half);
        break;
      }
      case HeldKind::Rectangle: {
        const double a = RectangleHalfSide(v[2]);
        const double b = RectangleHalfSide(v[3]);
        const double edge = EdgeWidthFor(2 * std::min(a, b));
        const double x = v[0] + dx_;
        const double y = v[1] + dy_;
        page.DrawLine(edge, x - a, y - b, x + a, y - b);
        page.DrawLine(edge, x + a, y - b, x + a, y + b);
        page.DrawLine(edge, x + a, y + b, x - a, y + b);
        page.DrawLine(edge, x - a, y + b, x - a, y - b);
        break;
      }
    }
  }
}

double ClassCanvas::EdgeWidthFor(double narrowest) const {
  // Never 0, which asks the canvas for the default width.
  return std::max(std::min(edgeWidth_, narrowest * kEdgeShare), kThinnestEdge);
}

}  // namespace laytint
