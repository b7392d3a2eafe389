#pragma once
// Draws one design's records on a page in the colour of what became of them: each record's
// drawing is held until the record is complete, its class found (ElementClassifier), and then
// drawn in that class's colour on that class's tier (DiffTier), or left out. The old design's
// records are moved by the comparison's offset, so that both designs share one mapping.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "diff/compare_elements.h"
#include "diff/element_canvas.h"

namespace laytint {

// The colours of a comparison's drawing.
struct DiffPalette {
  Colour unchanged;
  Colour removed;
  Colour added;
  Colour reassigned;

  const Colour& Of(ElementClass elementClass) const;
};

// Light grey for what stayed, red removed, green added, violet reassigned.
DiffPalette StandardDiffPalette();
// Light grey, orange removed, blue added, reddish purple reassigned: apart for red-green colour
// blindness, and in grey-scale (orange light, blue dark).
DiffPalette ColourBlindDiffPalette();

// The tiers of a comparison's drawing, bottom first. What stayed, of every pass, lies under
// every pass's changes: a change under a wide element that stayed on another layer still shows.
// The removed drawing lies under the added, and its edge over everything: where the new drawing
// covers the old one (a hole made larger, a pad moved by a hair), the old one's edge still
// shows where it was, and a removal that nothing covers stays a solid mark.
enum class DiffTier : std::uint8_t { Unchanged, Removed, Reassigned, Added, RemovedEdge };
inline constexpr std::size_t kDiffTierCount = 5;
// One pass's canvas on each tier, by DiffTier; null: that tier's drawing is left out.
using TierCanvases = std::array<Canvas*, kDiffTierCount>;

// The class whose drawing `tier` holds.
ElementClass TierClass(DiffTier tier);

class ClassCanvas final : public ElementCanvas {
 public:
  // `oldSide`: the old design's records, of which the removed ones are drawn, filled on the
  // Removed tier and their edge on the RemovedEdge tier: lines along the drawing's edge,
  // `edgeWidth` wide (design units), or a quarter of the drawing's narrowest extent where that
  // is less. Else the new design's records, each drawn on its class's tier, whose nets go with
  // their drawing (see Canvas::BeginNet: the new design's net numbers are the ones a reader is
  // told of). The two sides draw on no tier in common: read on threads of their own, they can
  // share one pass's canvases. Each record is drawn in its class's colour. `offset` moves what
  // is drawn.
  ClassCanvas(const TierCanvases& tiers, ElementClassifier& classifier, const DiffPalette& palette,
              bool oldSide, const DesignOffset& offset, double edgeWidth);

  void BeginRecord() override;
  void EndRecord(std::uint32_t pass, RecordNet& net) override;
  void BeginNet(double net) override { net_ = net; }

  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;

 private:
  enum class HeldKind : std::uint8_t { Line, Circle, Rectangle };
  struct Held {
    HeldKind kind;
    double values[5];
  };

  // The held drawing on `page`, as drawn, or its edge alone.
  void DrawHeld(Canvas& page) const;
  void DrawHeldEdge(Canvas& page) const;
  // The width of the edge of a drawing whose narrowest extent is `narrowest`.
  double EdgeWidthFor(double narrowest) const;

  TierCanvases tiers_;
  ElementClassifier& classifier_;
  DiffPalette palette_;
  bool oldSide_;
  double dx_;
  double dy_;
  double edgeWidth_;
  std::vector<Held> held_;
  double net_ = 0;  // of the record being drawn
};

// A canvas that draws everything in one colour (the outline framing a page).
class OneColourCanvas final : public ElementCanvas {
 public:
  OneColourCanvas(Canvas& page, const Colour& colour) : page_(page), colour_(colour) {}
  void DrawLine(double width, double x1, double y1, double x2, double y2) override {
    page_.SelectColour(colour_);
    page_.DrawLine(width, x1, y1, x2, y2);
  }
  void DrawCircle(double width, double cx, double cy, double radius) override {
    page_.SelectColour(colour_);
    page_.DrawCircle(width, cx, cy, radius);
  }
  void FillRectangle(double cx, double cy, double width, double height) override {
    page_.SelectColour(colour_);
    page_.FillRectangle(cx, cy, width, height);
  }

 private:
  Canvas& page_;
  Colour colour_;
};

}  // namespace laytint
