#pragma once
// The PDF implementation of the drawing seam: coordinate mapping, the number format and the
// operator text of lines, circles and filled rectangles, with the remembered line width. A
// drawing call that would write a number beyond what PDF readers take (±2147483647) writes
// nothing and is counted in the canvas's LeftOutTally.
#include <cstdint>
#include <string>
#include <vector>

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

// What drawing leaves for the drawing after it: the current colour and the width last asked for
// (none: the prologue's "0.20 w", equal to no width).
struct DrawingState {
  std::string colour = "0 0 0 RG";
  bool widthSet = false;
  double width = 0;
};

// A line of a segment whose bytes depend on the state the segment starts from. It is not in the
// segment's stream but belongs before the byte at `offset`.
struct StartDependentLine {
  enum class Kind {
    ColourUnlessCurrent,  // `text`, left out when it is the starting colour
    WidthUnlessCurrent,   // `text` ("<w> w"), left out when the starting width is `width`
    StartFillColour,      // the starting colour in its fill form ("rg")
    StartColour,          // the starting colour
  };
  std::uint64_t offset = 0;
  Kind kind = Kind::StartColour;
  std::string text;
  double width = 0;
};

// The bytes of `line` (with its terminator, or none at all) for a segment starting from `start`.
std::string ResolveStartDependentLine(const StartDependentLine& line, const DrawingState& start);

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
  // Whether SetLineWidth would write a number readers take.
  bool WidthWritable(double widthPoints) const;

  // Drawing ahead of its place: the colour and width the drawing before leaves are not known
  // yet. Until this canvas sets them itself, every line that depends on them is kept aside as
  // a StartDependentLine instead of being written.
  void BeginSegment();
  const std::vector<StartDependentLine>& StartDependentLines() const { return startLines_; }
  // The state left at the end for drawing that started from `start`.
  DrawingState EndState(const DrawingState& start) const;
  // Goes on from `state` (the colour and width are known from here on).
  void ContinueFrom(const DrawingState& state);

  const PageSetup& Page() const { return page_; }
  const PlotSettings& Settings() const { return settings_; }

 private:
  ContentStream& stream_;
  const PageSetup& page_;
  const PlotSettings& settings_;
  bool widthSet_ = false;  // false: CurrentWidth is the prologue's "0.20 w", equal to no width
  double CurrentWidth_ = 0;
  bool widthKnown_ = true;  // false: a segment that has not set a width yet
  std::vector<StartDependentLine> startLines_;
  std::string line_;  // reused line buffer

  void WriteFirstColour(std::string_view colour, bool unlessCurrent) override;
  void KeepStartLine(StartDependentLine::Kind kind, std::string_view text, double width = 0);
};

}  // namespace laytint
