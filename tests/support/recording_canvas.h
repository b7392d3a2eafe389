#pragma once
// A Canvas that records the calls made on it, one text per call, so that a test reads like
// the call sequence it expects:
//   "Colour(0 0 1)", "DrawLine(0, 1000, 199, 900, 199)", "DrawCircle(0, 900, 0, 200)",
//   "FillRectangle(500, 252.5, 100, 50.5)",
//   "FillPolygon(1.00 0.71 0.00; 126.3 89.58, 121.38 71.15, ...)", "DrawText(80 10, 12, ...)".
// Numbers in the drawing's number format. "Colour" is recorded for every RestateColour, and for a
// SelectColour that changes the current colour (what a PDF writes); polygon corners rounded
// to 0.01 and fill components written "%.2f", as a PDF writes them.
#include <string>
#include <vector>

#include "draw/canvas.h"

namespace laytint::testing {

class RecordingCanvas final : public Canvas {
 public:
  void RestateColour(const Colour& colour) override;
  void SelectColour(const Colour& colour) override;
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;

  const Colour& CurrentColour() const { return current_; }

  std::vector<std::string> calls;

 private:
  Colour current_ = kBlackColour;
};

// "Colour(r g b)" as recorded for `colour`.
std::string ColourCall(const Colour& colour);

}  // namespace laytint::testing
