#pragma once
// A Canvas that records the calls made on it, one text per call, so that a test reads like
// the call sequence it expects:
//   "DrawLine(0, 1000, 199, 900, 199, -1)", "DrawCircle(0, 900, 0, 200, -1)",
//   "FillRectangle(500, 252.5, 100, 50.5, -1)", "WriteLine(0 0 0 RG)".
// Numbers in the drawing's number format. A colour argument other than -1 makes
// StrokeColour(colour) current, as the PDF canvas does.
#include <string>
#include <vector>

#include "pdf/canvas.h"

namespace laytint::testing {

class RecordingCanvas final : public Canvas {
 public:
  void DrawLine(double width, double x1, double y1, double x2, double y2, double colour) override;
  void DrawCircle(double width, double cx, double cy, double radius, double colour) override;
  void FillRectangle(double cx, double cy, double width, double height, double colour) override;
  void WriteLine(std::string_view line) override;

  std::vector<std::string> calls;
};

}  // namespace laytint::testing
