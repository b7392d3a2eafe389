#include "diff/element_canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace laytint {

namespace {

constexpr std::uint64_t kShapeSeed = 0x6c617974696e7431;     // "laytint1"
constexpr std::uint64_t kFarPointSeed = 0x6661722d706f696e;  // "far-poin"

// A point coordinate in whole design units; a value that is no number, or beyond what any
// output writes, keeps its bits apart from every rounded one.
//
// Halves round up, towards +infinity: floor(v + 1/2) + d is floor(v + d + 1/2) for every whole
// d, so a drawing moved by whole design units rounds to the same points moved by d. Rounding
// halves away from zero does not commute with a move across 0 (-0.5 and 0.5 go apart), and an
// SOP's centre or a pad's edge lies on a half unit as often as not.
std::int64_t Rounded(double value) {
  if (!(std::fabs(value) < 4.0e18)) {
    return std::numeric_limits<std::int64_t>::min() +
           static_cast<std::int64_t>(DoubleBits(value) >> 8);
  }
  // Without a library call, a good part of a large comparison: the difference of a double and
  // its floor is exact.
  double whole = std::floor(value);
  if (value - whole >= 0.5) whole += 1;
  return static_cast<std::int64_t>(whole);
}

std::uint64_t Bits(std::int64_t value) { return static_cast<std::uint64_t>(value); }

}  // namespace

std::uint64_t DoubleBits(double value) {
  if (value == 0) value = 0;  // -0 draws as 0
  return std::bit_cast<std::uint64_t>(value);
}

std::uint64_t TextHash(std::string_view text) {
  std::uint64_t hash = MixHash(kShapeSeed, text.size());
  for (const char c : text) hash = MixHash(hash, static_cast<unsigned char>(c));
  return hash;
}

ElementCanvas::Call& ElementCanvas::NewCall(Kind kind) {
  // Written in place: a call built aside and then copied in is read back whole before all its
  // parts are stored, a stall on every record.
  Call& call = calls_.emplace_back();
  call.kind = kind;
  return call;
}

void ElementCanvas::AddColour(const Colour& colour) {
  if (!anyColour_ || !(colour == lastColour_)) {
    lastColourHash_ =
        MixHash(MixHash(DoubleBits(colour.red), DoubleBits(colour.green)), DoubleBits(colour.blue));
    lastColour_ = colour;
    anyColour_ = true;
  }
  NewCall(Kind::Colour).fixed = lastColourHash_;
}

void ElementCanvas::CheckWrittenOn(const PageSetup& page, const CanvasStyle& style) {
  page_ = page;
  style_ = style;
  checked_ = true;
  // A point of the page is its offset and the design length in points (design units × the
  // scale × 2.84 / 10000, rounded down to 0.01 point); a width is the length alone. Far below
  // the largest written number, with room to spare for the rounding.
  constexpr double kSafePoints = 1.0e9;
  constexpr double kPointsPerUnitBound = 2.85e-4;
  const double offsets =
      std::fabs(page.pageOffsetX) + std::fabs(page.pageOffsetY) + std::fabs(page.mirrorOffset);
  const double safe = (kSafePoints - offsets) / (std::fabs(style.scale) * kPointsPerUnitBound);
  safeUnits_ = safe > 0 ? safe : 0;  // not a number, or no room: every call is mapped
}

bool ElementCanvas::Written(double widthPt, std::initializer_list<double> pointsPt) {
  // As the outputs test it.
  bool written = StrokeWidthWritable(widthPt, style_.widths);
  for (const double value : pointsPt) written = written && Writable(value);
  if (!written) {
    recordLeftOut_ = true;
    NoteLeftOut();
  }
  return written;
}

void ElementCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  if (checked_ && !Safe({width, x1, y1, x2, y2})) {
    const PagePoint from = MapPoint(x1, y1, page_, style_.scale, style_.mirror);
    const PagePoint to = MapPoint(x2, y2, page_, style_.scale, style_.mirror);
    if (!Written(StrokeWidthPt(width, style_.scale), {from.x, from.y, to.x, to.y})) return;
  }
  std::int64_t ax = Rounded(x1), ay = Rounded(y1), bx = Rounded(x2), by = Rounded(y2);
  // A line from a to b is the line from b to a.
  if (bx < ax || (bx == ax && by < ay)) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  Call& call = NewCall(Kind::Line);
  call.fixed = DoubleBits(width);
  call.points = 2;
  call.px[0] = ax;
  call.py[0] = ay;
  call.px[1] = bx;
  call.py[1] = by;
  ++drawn_;
}

void ElementCanvas::AddCentred(Kind kind, std::uint64_t fixed, double cx, double cy) {
  const std::int64_t x = Rounded(cx);
  const std::int64_t y = Rounded(cy);
  Call& call = NewCall(kind);
  call.fixed = fixed;
  call.points = 1;
  call.px[0] = x;
  call.py[0] = y;
  ++drawn_;
}

void ElementCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  if (checked_ &&
      !Safe({width, std::fabs(cx) + std::fabs(radius), std::fabs(cy) + std::fabs(radius)})) {
    const CirclePoints circle = MapCircle(cx, cy, radius, page_, style_);
    const double(&x)[5] = circle.x;
    const double(&y)[5] = circle.y;
    if (!Written(StrokeWidthPt(width, style_.scale),
                 {x[0], x[1], x[2], x[3], x[4], y[0], y[1], y[2], y[3], y[4]})) {
      return;
    }
  }
  AddCentred(Kind::Circle, MixHash(DoubleBits(width), DoubleBits(radius)), cx, cy);
}

void ElementCanvas::FillRectangle(double cx, double cy, double width, double height) {
  // Width and height in tens of design units.
  if (checked_ &&
      !Safe({std::fabs(cx) + 10 * std::fabs(width), std::fabs(cy) + 10 * std::fabs(height)})) {
    const PageRectangle rect = MapRectangle(cx, cy, width, height, page_, style_);
    if (!Written(0, {rect.left, rect.right, rect.top, rect.bottom})) return;
  }
  AddCentred(Kind::Rectangle, MixHash(DoubleBits(width), DoubleBits(height)), cx, cy);
}

void ElementCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  // In page points: it does not move with the design (no pass draws one).
  std::uint64_t hash = MixHash(DoubleBits(fill.red), DoubleBits(fill.green));
  hash = MixHash(hash, DoubleBits(fill.blue));
  for (const PagePoint& corner : cornersPt) {
    hash = MixHash(MixHash(hash, DoubleBits(corner.x)), DoubleBits(corner.y));
  }
  NewCall(Kind::Polygon).fixed = hash;
  ++drawn_;
}

void ElementCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  NewCall(Kind::Text).fixed = MixHash(
      MixHash(MixHash(TextHash(text), DoubleBits(sizePt)), DoubleBits(atPt.x)), DoubleBits(atPt.y));
  ++drawn_;
}

DrawnShape ElementCanvas::Shape() const {
  DrawnShape drawn;
  bool anyPoint = false;
  for (const Call& call : calls_) {
    for (std::uint8_t i = 0; i < call.points; ++i) {
      if (!anyPoint || call.px[i] < drawn.x) drawn.x = call.px[i];
      if (!anyPoint || call.py[i] < drawn.y) drawn.y = call.py[i];
      anyPoint = true;
    }
  }
  // The calls as a set: a sum of their hashes does not depend on their order. The points are
  // taken from the lower left one modulo 2^64: a point of a value beyond any output's (kept
  // apart by Rounded) lies further from a far one than an int64 reaches.
  std::uint64_t sum = 0;
  for (const Call& call : calls_) {
    std::uint64_t hash = MixHash(kShapeSeed + static_cast<std::uint64_t>(call.kind), call.fixed);
    for (std::uint8_t i = 0; i < call.points; ++i) {
      const std::uint64_t dx = Bits(call.px[i]) - Bits(drawn.x);
      const std::uint64_t dy = Bits(call.py[i]) - Bits(drawn.y);
      // Nearly every point lies within 2^32 units (430 mm) of the lower left one: both
      // offsets in one value, one mix; a point further off takes two, from another seed.
      if ((dx | dy) >> 32 == 0) {
        hash = MixHash(hash, dx << 32 | dy);
      } else {
        hash = MixHash(MixHash(hash ^ kFarPointSeed, dx), dy);
      }
    }
    sum += hash;
  }
  drawn.shape = MixHash(sum, calls_.size());
  return drawn;
}

}  // namespace laytint
