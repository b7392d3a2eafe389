#pragma once
// The SVG implementation of the drawing seam: each drawing call becomes one element, in the
// page's own point coordinates (the document flips the y axis), with the numbers a PDF of the
// same page writes. An SVG file has no drawing state: each element carries its colour and
// width, those the canvas holds as current when it is drawn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "draw/canvas.h"
#include "draw/page_setup.h"
#include "util/buffered_sink.h"
#include "util/owned_file.h"

namespace laytint {

class EmbeddedFont;

class SvgCanvas final : public Canvas {
 public:
  // Elements are handed to `sink` in pieces of about `flushBytes`. With `font`, text names the
  // family of its subset first (the document embeds it) and the font notes the glyphs drawn.
  SvgCanvas(ByteSink& sink, const PageSetup& page, const CanvasStyle& style,
            std::size_t flushBytes = kDefaultFlushBytes, EmbeddedFont* font = nullptr);
  ~SvgCanvas() override;

  static constexpr std::size_t kDefaultFlushBytes = std::size_t{256} * 1024;
  // What an element drawn ahead of its place carries for the colour the drawing before leaves
  // (see BeginSegment). No element has it otherwise: text turns control characters into spaces.
  static constexpr std::string_view kStartColourMark{"\0", 1};

  void RestateColour(const Colour& colour) override;
  void SelectColour(const Colour& colour) override;
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  // What of `text` is no UTF-8, or no character XML 1.0 allows, is written as U+FFFD.
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;

  // Hands what is buffered to the sink.
  void Flush();

  // Drawing ahead of its place: the colour the drawing before leaves is not known yet. Until
  // this canvas is given a colour, the elements it draws carry kStartColourMark in its place;
  // whoever places them writes the colour they start from there.
  void BeginSegment();
  // Bytes handed over or buffered, up to the end of the last element that carries the mark.
  std::uint64_t MarkedBytes() const { return markedBytes_; }
  std::uint64_t BytesDrawn() const { return out_.Bytes(); }
  // The colour current at the end, for drawing that started in `start`.
  const Colour& EndColour(const Colour& start) const { return colourKnown_ ? colour_ : start; }
  // Goes on in `colour`, as the drawing placed before leaves it.
  void ContinueFrom(const Colour& colour);

 private:
  void AppendColour(std::string& element);
  void Stroke(std::string& element, double width);
  void Emit(const std::string& element);

  BufferedSink out_;
  const PageSetup& page_;
  CanvasStyle style_;
  EmbeddedFont* font_;
  std::string fontFamily_;  // the text's font-family attribute
  Colour colour_ = kBlackColour;
  bool colourKnown_ = true;  // false: a segment that has not been given a colour yet
  bool elementMarked_ = false;
  double strokeWidthPt_;  // the width strokes are drawn with now
  std::uint64_t markedBytes_ = 0;
  std::string element_;
};

// "rgb(R,G,B)" with components 0..255, for SVG attributes.
std::string SvgColour(const Colour& colour);

}  // namespace laytint
