#include "html/html_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace laytint {

namespace {

// The widths a PDF of the same page strokes with (see the SVG canvas, which keeps them too).
constexpr double kThinnestWidth = 0.01;  // below this a PDF strokes 0.1 point
constexpr double kThinWidthPt = 0.1;
constexpr double kFirstWidthPt = 0.2;  // the width a page starts with ("0.20 w")

float Component(double value) {
  const double clamped = value < 0 ? 0 : value > 1 ? 1 : value;
  return static_cast<float>(std::lround(clamped * 255));
}

std::array<float, 3> Components(const Colour& colour) {
  return {Component(colour.red), Component(colour.green), Component(colour.blue)};
}

void PushColour(std::vector<float>& numbers, const Colour& colour) {
  for (const float c : Components(colour)) numbers.push_back(c);
}

// The numbers an operation takes, `numbers` beginning with its own.
std::size_t NumbersOf(HtmlOp op, const float* numbers) {
  switch (op) {
    case HtmlOp::Colour:
      return 3;
    case HtmlOp::Line:
      return 5;
    case HtmlOp::Circle:
      return 11;
    case HtmlOp::Rectangle:
      return 4;
    case HtmlOp::Polygon:
      return 4 + 2 * static_cast<std::size_t>(numbers[0]);
    case HtmlOp::Text:
      return 3;
  }
  return 0;
}

void Push(std::vector<float>& numbers, double value) {
  numbers.push_back(static_cast<float>(value));
}

}  // namespace

HtmlCanvas::HtmlCanvas(const PageSetup& page, const CanvasStyle& style)
    : page_(page), style_(style) {}

HtmlGroup& HtmlCanvas::Current() {
  // Drawing before any group is named belongs to the page's marks.
  if (groups_.empty()) groups_.push_back(HtmlGroup{std::string(kPageMarksGroup), {}, {}, {}, {}});
  return groups_.back();
}

void HtmlCanvas::BeginGroup(std::string_view group) {
  if (!groups_.empty() && groups_.back().name == group) return;
  groups_.push_back(HtmlGroup{std::string(group), {}, {}, {}, {}});
  stated_ = Stated::Nothing;
}

void HtmlCanvas::RestateColour(const Colour& colour) {
  colour_ = colour;
  colourKnown_ = true;
}

void HtmlCanvas::SelectColour(const Colour& colour) {
  colour_ = colour;
  colourKnown_ = true;
}

void HtmlCanvas::StateColour() {
  HtmlGroup& group = Current();
  if (!colourKnown_) {
    if (stated_ == Stated::Start) return;
    group.ops += static_cast<char>(HtmlOp::Colour);
    group.startColours.push_back(group.numbers.size());
    group.numbers.insert(group.numbers.end(), 3, std::numeric_limits<float>::quiet_NaN());
    stated_ = Stated::Start;
    return;
  }
  const std::array<float, 3> components = Components(colour_);
  if (stated_ == Stated::Colour && statedColour_ == components) return;
  group.ops += static_cast<char>(HtmlOp::Colour);
  PushColour(group.numbers, colour_);
  stated_ = Stated::Colour;
  statedColour_ = components;
}

void HtmlCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  const PagePoint from = MapPoint(x1, y1, page_, style_.scale, style_.mirror);
  const PagePoint to = MapPoint(x2, y2, page_, style_.scale, style_.mirror);
  const double widthPt = StrokeWidthPt(width, style_.scale);
  if (!Writable(from.x) || !Writable(from.y) || !Writable(to.x) || !Writable(to.y) ||
      (style_.widths && widthPt >= kThinnestWidth && !Writable(widthPt))) {
    NoteLeftOut();
    return;
  }
  StateColour();
  HtmlGroup& group = Current();
  group.ops += static_cast<char>(HtmlOp::Line);
  for (const double v : {from.x, from.y, to.x, to.y}) Push(group.numbers, v);
  Push(group.numbers, !style_.widths             ? kFirstWidthPt
                      : widthPt < kThinnestWidth ? kThinWidthPt
                                                 : widthPt);
}

void HtmlCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  const CirclePoints circle = MapCircle(cx, cy, radius, page_, style_);
  for (int i = 0; i < 5; ++i) {
    if (!Writable(circle.x[i]) || !Writable(circle.y[i])) {
      NoteLeftOut();
      return;
    }
  }
  const double widthPt = StrokeWidthPt(width, style_.scale);
  if (style_.widths && widthPt >= kThinnestWidth && !Writable(widthPt)) {
    NoteLeftOut();
    return;
  }
  StateColour();
  HtmlGroup& group = Current();
  group.ops += static_cast<char>(HtmlOp::Circle);
  for (const double v : circle.x) Push(group.numbers, v);
  for (const double v : circle.y) Push(group.numbers, v);
  Push(group.numbers, !style_.widths             ? kFirstWidthPt
                      : widthPt < kThinnestWidth ? kThinWidthPt
                                                 : widthPt);
}

void HtmlCanvas::FillRectangle(double cx, double cy, double width, double height) {
  const PageRectangle rect = MapRectangle(cx, cy, width, height, page_, style_);
  if (!Writable(rect.left) || !Writable(rect.right) || !Writable(rect.top) ||
      !Writable(rect.bottom)) {
    NoteLeftOut();
    return;
  }
  StateColour();
  HtmlGroup& group = Current();
  group.ops += static_cast<char>(HtmlOp::Rectangle);
  for (const double v : {rect.left, rect.bottom, rect.right, rect.top}) Push(group.numbers, v);
}

void HtmlCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  for (const PagePoint& p : cornersPt) {
    if (!Writable(p.x) || !Writable(p.y)) {
      NoteLeftOut();
      return;
    }
  }
  HtmlGroup& group = Current();
  group.ops += static_cast<char>(HtmlOp::Polygon);
  Push(group.numbers, static_cast<double>(cornersPt.size()));
  PushColour(group.numbers, fill);
  // Rounded to two decimals, as the PDF writes the corners.
  for (const PagePoint& p : cornersPt) {
    Push(group.numbers, std::round(p.x * 100) / 100);
    Push(group.numbers, std::round(p.y * 100) / 100);
  }
}

void HtmlCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  HtmlGroup& group = Current();
  group.ops += static_cast<char>(HtmlOp::Text);
  for (const double v : {atPt.x, atPt.y, sizePt}) Push(group.numbers, v);
  group.texts.emplace_back(text);
}

void HtmlCanvas::Append(HtmlCanvas&& segment) {
  const std::array<float, 3> start = Components(colour_);
  for (HtmlGroup& group : segment.groups_) {
    for (const std::size_t at : group.startColours) {
      std::copy(start.begin(), start.end(),
                group.numbers.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (groups_.empty() || groups_.back().name != group.name) {
      groups_.push_back(HtmlGroup{group.name, {}, {}, {}, {}});
      stated_ = Stated::Nothing;
    }
    HtmlGroup& target = groups_.back();
    const float* numbers = group.numbers.data();
    for (const char code : group.ops) {
      const auto op = static_cast<HtmlOp>(code);
      const std::size_t count = NumbersOf(op, numbers);
      if (op == HtmlOp::Colour) {
        const std::array<float, 3> colour{numbers[0], numbers[1], numbers[2]};
        const bool again = stated_ == Stated::Colour && statedColour_ == colour;
        stated_ = Stated::Colour;
        statedColour_ = colour;
        if (again) {
          numbers += count;
          continue;
        }
      }
      target.ops += code;
      target.numbers.insert(target.numbers.end(), numbers, numbers + count);
      numbers += count;
    }
    target.texts.insert(target.texts.end(), std::make_move_iterator(group.texts.begin()),
                        std::make_move_iterator(group.texts.end()));
  }
  if (segment.colourKnown_) colour_ = segment.colour_;
  colourKnown_ = true;
}

}  // namespace laytint
