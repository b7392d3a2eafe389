#pragma once
// The PDF implementation of the drawing seam: coordinate mapping, the number format and the
// operator text of lines, circles and filled rectangles, with the remembered line width.
#include <string>

#include "app/plot_settings.h"
#include "pdf/canvas.h"
#include "pdf/content_stream.h"
#include "pdf/page_setup.h"

namespace laytint {

// scale × (floor((v / 100) × 2.84) / 100), in exactly this order.
double ToPoints(double designLength, double scale);

struct PagePoint {
  double X;
  double Y;
};

// X = PageOffsetX + ToPoints(x), Y likewise; mirrored X = MirrorOffset − X; both rounded down
// to 0.01.
PagePoint MapPoint(double x, double y, const PageSetup& page, double scale, bool mirror);

class PdfCanvas final : public Canvas {
 public:
  // Settings used: OPT1 (widths written only in solid display), OPT2 (mirror), BAIRITU.
  PdfCanvas(ContentStream& stream, const PageSetup& page, const PlotSettings& settings);

  // The prologue: "1 J", "1 j", "1 J", "1 j", "0 0 0 RG", "0.20 w"; resets the current colour
  // and width.
  void BeginContent();

  void DrawLine(double width, double x1, double y1, double x2, double y2, double colour) override;
  void DrawCircle(double width, double cx, double cy, double radius, double colour) override;
  void FillRectangle(double cx, double cy, double width, double height, double colour) override;
  void WriteLine(std::string_view line) override;

  // Writes "<w> w" in solid display when w differs from the width last asked for.
  void SetLineWidth(double widthPoints);

  const PageSetup& Page() const { return page_; }
  const PlotSettings& Settings() const { return settings_; }

 private:
  ContentStream& stream_;
  const PageSetup& page_;
  const PlotSettings& settings_;
  bool widthSet_ = false;  // false: CurrentWidth is the prologue's "0.20 w", equal to no width
  double CurrentWidth_ = 0;
  std::string line_;  // reused line buffer
};

}  // namespace laytint
