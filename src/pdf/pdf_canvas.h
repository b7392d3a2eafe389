#pragma once
// The PDF implementation of the drawing seam: the operator text of lines, circles, filled
// rectangles and polygons and the title text, the number format, and the PDF's own state
// bookkeeping ("write the colour unless it is current", the remembered line width, and the
// lines of a segment that depend on the state it starts from). A drawing call that would
// write a number beyond what PDF readers take (±2147483647) writes nothing and is counted in
// the canvas's LeftOutTally.
#include <cstdint>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "draw/page_setup.h"
#include "pdf/content_stream.h"

namespace laytint {

// "r g b RG": a stroke colour as the content stream writes it.
std::string StrokeColourOperator(const Colour& colour);

// What drawing leaves for the drawing after it: the current colour and the width last asked for
// (none: the prologue's "0.20 w", equal to no width).
struct DrawingState {
  Colour colour = kBlackColour;
  bool widthSet = false;
  double width = 0;
};

// A line of a segment whose bytes depend on the state the segment starts from. It is not in the
// segment's stream but belongs before the byte at `offset`.
struct StartDependentLine {
  enum class Kind {
    ColourUnlessCurrent,  // `colour`, left out when it is the starting colour
    WidthUnlessCurrent,   // `text` ("<w> w"), left out when the starting width is `width`
    StartFillColour,      // the starting colour in its fill form ("rg")
    StartColour,          // the starting colour
  };
  std::uint64_t offset = 0;
  Kind kind = Kind::StartColour;
  Colour colour;
  std::string text;
  double width = 0;
};

// The bytes of `line` (with its terminator, or none at all) for a segment starting from `start`.
std::string ResolveStartDependentLine(const StartDependentLine& line, const DrawingState& start);

class EmbeddedFont;

class PdfCanvas final : public Canvas {
 public:
  // With `font`, text is shown as that font's glyph ids (the page font embedded from it);
  // without, as CP932 bytes in the page font named only.
  PdfCanvas(ContentStream& stream, const PageSetup& page, const CanvasStyle& style,
            EmbeddedFont* font = nullptr);

  // The prologue: "1 J", "1 j", "1 J", "1 j", "0 0 0 RG", "0.20 w"; resets the current colour
  // and width.
  void BeginContent();

  void RestateColour(const Colour& colour) override;
  void SelectColour(const Colour& colour) override;
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;
  void DrawDesignText(PagePoint atPt, double sizePt, std::string_view cp932) override;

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

 private:
  void KeepStartLine(StartDependentLine::Kind kind, std::string_view text = {},
                     const Colour& colour = {}, double width = 0);
  void WriteCurrentColour(bool fillForm);
  void WriteText(PagePoint atPt, double sizePt, std::string_view cp932);

  ContentStream& stream_;
  const PageSetup& page_;
  CanvasStyle style_;
  EmbeddedFont* font_;
  Colour colour_ = kBlackColour;
  bool colourKnown_ = true;  // false: a segment that has not set a colour yet
  bool widthSet_ = false;    // false: CurrentWidth is the prologue's "0.20 w", equal to no width
  double currentWidth_ = 0;
  bool widthKnown_ = true;   // false: a segment that has not set a width yet
  std::vector<StartDependentLine> startLines_;
  std::string line_;  // reused line buffer
};

}  // namespace laytint
