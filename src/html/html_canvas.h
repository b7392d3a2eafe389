#pragma once
// The HTML viewer's implementation of the drawing seam: each drawing call becomes an operation
// in a compact byte stream, in page points as a PDF of the same page writes them, kept apart by
// group (layer) so that the viewer can switch groups on and off, and by net so that it can pick
// one out. The viewer draws the stream; nothing is drawn here.
//
// The stream is written to a sink as it is drawn (bounded memory, whatever the design's size).
// Numbers are whole hundredths of a point (the page's coordinates are cut to 0.01 pt, so they
// are exact), as LEB128 varints; "s" marks a signed one (zigzag: 0, -1, 1, -2 as 0, 1, 2, 3).
// Points are written as the difference to the point before (the group's first from 0 0): most
// drawing is near the drawing before it, and small numbers take one or two bytes.
//
//   Colour     r g b (bytes 0..255): the colour of the strokes and rectangles after it
//   Width      w: the width of the strokes after it
//   Net        n: the net of the drawing after it (0: none; see Canvas::BeginNet)
//   Line       s:x1 s:y1 s:x2-x1 s:y2-y1; the point after: x2 y2
//   Circle     s:cx s:cy r (a stroked circle, as the PDF's four quarters draw it); after: cx cy
//   Rectangle  s:left s:bottom (right-left) (top-bottom), filled; after: left bottom
//   Polygon    n r g b, then n corners each s:x s:y from the corner before; filled in its own
//              colour; after: its last corner
//   Text       s:x s:y size (black; the group's texts in order hold the strings); after: x y
// A group's state (colour, width, net, point) starts afresh with the group.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/canvas.h"
#include "draw/page_setup.h"
#include "util/buffered_sink.h"
#include "util/owned_file.h"

namespace laytint {

enum class HtmlOp : std::uint8_t {
  Colour = 0,
  Line = 1,
  Circle = 2,
  Rectangle = 3,
  Polygon = 4,
  Text = 5,
  Net = 6,
  Width = 7,
};

// The largest net number the viewer tells apart (JavaScript's numbers hold it exactly); a
// record on a larger one is on none.
inline constexpr double kLargestHtmlNet = 4294967295;

// The bytes of one group in a canvas's stream, [begin, end), and its texts (UTF-8).
struct HtmlGroup {
  std::string name;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::vector<std::string> texts;
};

class HtmlCanvas final : public Canvas {
 public:
  // The stream is handed to `sink` in pieces of about `flushBytes`.
  HtmlCanvas(ByteSink& sink, const PageSetup& page, const CanvasStyle& style,
             std::size_t flushBytes = kDefaultFlushBytes);
  ~HtmlCanvas() override;

  static constexpr std::size_t kDefaultFlushBytes = std::size_t{256} * 1024;

  void RestateColour(const Colour& colour) override;
  void SelectColour(const Colour& colour) override;
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;
  void BeginGroup(std::string_view group) override;
  void BeginNet(double net) override;

  // Hands what is buffered to the sink.
  void Flush();
  // Bytes handed over or buffered.
  std::uint64_t BytesDrawn() const { return out_.Bytes(); }

  // Drawing ahead of its place: neither the colour the drawing before leaves nor the state of
  // the group it may go on with is known yet. The stream writes them out where first needed,
  // and notes where, for Append to write what drawing in order would have written there.
  void BeginSegment();
  // Puts the drawing of `segment`, drawn ahead (its stream, flushed, in `file`), after this
  // canvas's drawing, in this canvas's sink; this canvas goes on in the state the segment
  // leaves. A group that goes on the one drawn last stays one group. The result is what
  // drawing in order on this canvas writes, to the byte. `checkCancel` is called as the bytes
  // are copied: what it throws cancels.
  void Append(const HtmlCanvas& segment, SaveFile& file, const std::function<void()>& checkCancel);

  // The groups, each with its bytes in the stream.
  std::vector<HtmlGroup> Groups() const;

 private:
  // What the current group's stream has said so far.
  struct Stated {
    enum class Colour { Nothing, Start, Known } colour = Colour::Nothing;  // Start: the segment's
    std::array<std::uint8_t, 3> rgb{};
    std::optional<std::int64_t> width;
    std::optional<std::uint32_t> net;
    std::int64_t x = 0, y = 0;  // the point the next one is written from
    bool point = false;         // whether a point has been written
  };
  // A place in a segment's stream that drawing in order may write otherwise (see Append).
  struct Patch {
    enum class Kind : std::uint8_t { Net, Width, Colour, StartColour, ColourAfterStart, Point };
    Kind kind;
    bool firstGroup;         // in the segment's first group, which may go on the page's last
    std::uint64_t at;        // the operation's first byte
    std::uint32_t length;    // its bytes; for Point, the code and the first point's two numbers
    std::int64_t value = 0;  // Net, Width: what it states; Point: the first point's x
    std::int64_t y = 0;      // Point: the first point's y
    std::array<std::uint8_t, 3> rgb{};  // Colour, ColourAfterStart
  };

  HtmlGroup& Current();
  void Op(HtmlOp op) { out_.Buffer() += static_cast<char>(op); }
  void Signed(std::int64_t value);
  void Unsigned(std::uint64_t value);
  // The first point of a drawing operation, from the point before; it becomes that point.
  void FirstPoint(std::int64_t x, std::int64_t y);
  // Before a drawing call: its net, the current colour (strokes and rectangles), the stroke
  // width in hundredths (strokes).
  void StateNet();
  void StateColour();
  void StateWidth(std::int64_t width);
  void Note(Patch patch);
  void Written();  // a drawing operation is complete: flush when the buffer is full
  std::int64_t StrokeWidth(double width) const;

  BufferedSink out_;
  const PageSetup& page_;
  CanvasStyle style_;

  Colour colour_ = kBlackColour;
  bool colourKnown_ = true;  // false: a segment that has not been given a colour yet
  std::uint32_t net_ = 0;    // of the record being drawn
  std::vector<HtmlGroup> groups_;
  Stated stated_;

  bool segment_ = false;
  std::vector<Patch> patches_;  // a segment's, in stream order
};

}  // namespace laytint
