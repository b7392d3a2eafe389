#pragma once
// Draws one design's records on a page in the colour of what became of them: each record's
// drawing is held until the record is complete, its class found (ElementClassifier), and then
// drawn in that class's colour, or left out. The old design's records are moved by the
// comparison's offset, so that both designs share one mapping.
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

// Where the drawing of each class goes; null: it is left out.
struct ClassTargets {
  Canvas* unchanged = nullptr;
  Canvas* removed = nullptr;
  Canvas* added = nullptr;
  Canvas* reassigned = nullptr;

  Canvas* Of(ElementClass elementClass) const;
  // One page for one side: the old design's records of which only the removed ones are drawn
  // (the new design draws the others), or the new design's, every one.
  static ClassTargets OneSide(Canvas& page, bool oldSide);
};

class ClassCanvas final : public ElementCanvas {
 public:
  // `oldSide`: the old design's records; else the new design's, whose nets go with their
  // drawing (see Canvas::BeginNet: the new design's net numbers are the ones a reader is told
  // of). Each record is drawn in its class's colour on its class's target. `offset` moves what
  // is drawn.
  ClassCanvas(const ClassTargets& targets, ElementClassifier& classifier,
              const DiffPalette& palette, bool oldSide, const DesignOffset& offset);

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

  ClassTargets targets_;
  ElementClassifier& classifier_;
  DiffPalette palette_;
  bool oldSide_;
  double dx_;
  double dy_;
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
