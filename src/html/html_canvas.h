#pragma once
// The HTML viewer's implementation of the drawing seam: each drawing call is recorded as an
// operation code and its numbers, in page points as a PDF of the same page writes them, kept
// apart by group (layer) so that the viewer can switch groups on and off. The viewer replays
// them on a canvas; nothing is drawn here.
//
// Operations and their numbers (float32), in the order the viewer reads them:
//   Colour     r g b (0..255): the stroke colour of the drawing after it in its group
//   Line       x1 y1 x2 y2 widthPt
//   Circle     x0..x4 y0..y4 widthPt (the points of MapCircle, after the PDF's four quarters)
//   Rectangle  left bottom right top (filled)
//   Polygon    n r g b x1 y1 .. xn yn (filled in its own colour)
//   Text       x y sizePt (black; the group's texts in order hold the strings)
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "draw/canvas.h"
#include "draw/page_setup.h"

namespace laytint {

enum class HtmlOp : std::uint8_t {
  Colour = 0,
  Line = 1,
  Circle = 2,
  Rectangle = 3,
  Polygon = 4,
  Text = 5
};

// The drawing of one group, as the viewer takes it.
struct HtmlGroup {
  std::string name;
  std::string ops;  // one HtmlOp a byte
  std::vector<float> numbers;
  std::vector<std::string> texts;  // UTF-8
  // Where a Colour's numbers wait for the colour the drawing before leaves (a segment's start).
  std::vector<std::size_t> startColours;
};

class HtmlCanvas final : public Canvas {
 public:
  HtmlCanvas(const PageSetup& page, const CanvasStyle& style);

  void RestateColour(const Colour& colour) override;
  void SelectColour(const Colour& colour) override;
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;
  void BeginGroup(std::string_view group) override;

  // Drawing ahead of its place: the colour the drawing before leaves is not known until placed.
  void BeginSegment() { colourKnown_ = false; }
  // Puts the groups of `segment`, drawn ahead, after this canvas's drawing; this canvas goes on
  // in the colour the segment leaves. A group that goes on the one drawn last keeps one entry,
  // and a Colour that states the colour already stated is left out: the result is what drawing
  // in order on this canvas records, to the byte.
  void Append(HtmlCanvas&& segment);

  const std::vector<HtmlGroup>& Groups() const { return groups_; }
  const Colour& CurrentColour() const { return colour_; }

 private:
  HtmlGroup& Current();
  // Makes the group's colour the current one before a stroke or a filled rectangle.
  void StateColour();

  const PageSetup& page_;
  CanvasStyle style_;
  Colour colour_ = kBlackColour;
  bool colourKnown_ = true;  // false: a segment that has not been given a colour yet
  // What the current group's last Colour says: nothing yet, the segment's start, or a colour
  // (as written: components 0..255).
  enum class Stated { Nothing, Start, Colour } stated_ = Stated::Nothing;
  std::array<float, 3> statedColour_{};
  std::vector<HtmlGroup> groups_;
};

}  // namespace laytint
