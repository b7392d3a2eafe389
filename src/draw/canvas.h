#pragma once
// The drawing seam. Plotting code draws through Canvas and knows no output format: the PDF
// canvas turns the calls into content-stream operators, the SVG canvas into elements, and a
// recording fake in the tests captures them.
//
// Coordinates, widths and radii in design units (1/10000 mm) unless named `Pt` (page points,
// the page's own coordinates: origin bottom left, y up). A width of 0 asks for 500 units.
// Colours are values. Every primitive strokes or fills in the current stroke colour, but for
// FillPolygon, which names its own fill.
#include <cstdint>
#include <span>
#include <string_view>

#include "draw/page_setup.h"
#include "layers/colour_palette.h"
#include "util/cp932.h"

namespace laytint {

// Drawing left out because a number it would write lies beyond what readers take. The
// canvases of one plot count their drawing calls into one tally; the loops that feed records
// to the passes turn a count that moved into a record left out.
struct LeftOutTally {
  std::uint64_t drawingCalls = 0;
  std::uint64_t records = 0;
  std::uint64_t firstLine = 0;  // line of the first record left out

  void NoteRecord(std::uint64_t line) {
    if (records++ == 0 || line < firstLine) firstLine = line;
  }
};

// The largest number an output writes: PDF readers parse a number without a fraction as an
// integer and refuse one beyond 32 bits (qpdf, pdftoppm). A drawing call that would write a
// number beyond it (or one that is no number) writes nothing and is counted as left out; every
// output holds the same limit, so they leave out the same records.
inline constexpr double kMaxWrittenNumber = 2147483647;
inline bool Writable(double value) {
  return value >= -kMaxWrittenNumber && value <= kMaxWrittenNumber;
}
// Below this stroke width, in points, every output writes its thinnest stroke instead (a PDF
// "0.1"), whatever the width asked for.
inline constexpr double kThinnestWidthPt = 0.01;
// Whether an output writes a stroke of `widthPt`: only solid display (`widths`) writes widths,
// and one below the thinnest is written as the thinnest.
inline bool StrokeWidthWritable(double widthPt, bool widths) {
  return !widths || widthPt < kThinnestWidthPt || Writable(widthPt);
}

// The groups of drawing that are no layer's (see Canvas::BeginGroup).
inline constexpr std::string_view kHolesGroup = "holes";
inline constexpr std::string_view kDensityGroup = "density";
inline constexpr std::string_view kPageMarksGroup = "page";  // scale bar, key, title block

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Both make `colour` the current stroke colour, which every drawing call after takes.
  // Restating marks a step of the drawing even when the colour is current already (an output
  // that writes its changes of state writes it again there); selecting is no step at all when
  // nothing changes. An output whose elements each carry their colour treats them alike.
  virtual void RestateColour(const Colour& colour) = 0;
  virtual void SelectColour(const Colour& colour) = 0;

  virtual void DrawLine(double width, double x1, double y1, double x2, double y2) = 0;
  virtual void DrawCircle(double width, double cx, double cy, double radius) = 0;
  // Full width and height in tens of design units (micrometres).
  virtual void FillRectangle(double cx, double cy, double width, double height) = 0;
  // A closed polygon filled with `fill`; its corners in page points as computed (an output
  // rounds them to its own precision). The stroke colour stays what it was.
  virtual void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) = 0;
  // One line of black text (UTF-8) whose baseline starts at `atPt`, in the page's font.
  virtual void DrawText(PagePoint atPt, double sizePt, std::string_view text) = 0;
  // The same for text as the design holds it (CP932 bytes, such as a net name). An output
  // whose text is CP932 writes the bytes as they are: a round trip through UTF-8 would turn
  // bytes that decode to nothing into "?" and fold characters that CP932 has twice.
  virtual void DrawDesignText(PagePoint atPt, double sizePt, std::string_view cp932) {
    DrawText(atPt, sizePt, Cp932ToUtf8(cp932));
  }

  // The drawing after this call belongs to `group`: a layer identifier, or one of the groups
  // of kHolesGroup, kDensityGroup and kPageMarksGroup. An output that can show groups apart (to
  // switch them on and off) keeps them so; the others draw the same either way.
  virtual void BeginGroup(std::string_view group) { static_cast<void>(group); }
  // The drawing after this call, up to the next BeginNet or BeginGroup, is one record's, on
  // net `net`: the record's field 4 as read (a whole number of 1 or more names a net; 0, or
  // anything else, is none). The passes call it before each record they draw; an output that
  // can pick out a net (to show it on every layer) keeps it, the others draw the same either
  // way.
  virtual void BeginNet(double net) { static_cast<void>(net); }

  // The tally this canvas counts its left-out drawing calls into (its own until set).
  void CountLeftOutIn(LeftOutTally& tally) { tally_ = &tally; }
  const LeftOutTally& LeftOut() const { return tally_ != nullptr ? *tally_ : ownTally_; }
  LeftOutTally& LeftOut() { return tally_ != nullptr ? *tally_ : ownTally_; }

 protected:
  void NoteLeftOut() { ++LeftOut().drawingCalls; }

 private:
  LeftOutTally ownTally_;
  LeftOutTally* tally_ = nullptr;
};

}  // namespace laytint
