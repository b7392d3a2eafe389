#pragma once
// The SVG implementation of the drawing seam: each drawing call becomes one element, in the
// page's own point coordinates (the document flips the y axis), with the numbers a PDF of the
// same page writes. SVG has no drawing state: each element carries the colour and width that a
// PDF would have current at that point.
#include <string>

#include "draw/canvas.h"
#include "draw/page_setup.h"
#include "util/owned_file.h"

namespace laytint {

class SvgCanvas final : public Canvas {
 public:
  SvgCanvas(ByteSink& sink, const PageSetup& page, const CanvasStyle& style);
  ~SvgCanvas() override;

  void SetColour(const Colour& colour) override;
  void ChangeColour(const Colour& colour) override;
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  // What of `text` is no UTF-8, or no character XML 1.0 allows, is written as U+FFFD.
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;

  // Hands what is buffered to the sink.
  void Flush();

 private:
  void Stroke(std::string& element, double width);
  void Emit(const std::string& element);

  ByteSink& sink_;
  const PageSetup& page_;
  CanvasStyle style_;
  Colour colour_ = kBlackColour;
  double strokeWidthPt_;  // the width strokes are drawn with now
  std::string buffer_;
  std::string element_;
};

// "rgb(R,G,B)" with components 0..255, for SVG attributes.
std::string SvgColour(const Colour& colour);

}  // namespace laytint
