// The class canvas puts each class of each side on its own tier in its own colour: the new
// design's records filled on the unchanged, reassigned and added tiers, the old design's removed
// records filled under the added and their edge over everything; and the edge it draws lies
// along the drawing's edge, all the way round, for every kind of drawing a pass makes.
#include "diff/class_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace laytint {
namespace {

// One drawing call as a canvas was given it, with the colour and net then current.
struct Call {
  enum class Kind { Line, Circle, Rectangle };
  Kind kind;
  double values[5];  // as the call's arguments, in order
  Colour colour;
  double net;
};

class CallLog final : public Canvas {
 public:
  void RestateColour(const Colour& colour) override { colour_ = colour; }
  void SelectColour(const Colour& colour) override { colour_ = colour; }
  void DrawLine(double width, double x1, double y1, double x2, double y2) override {
    calls.push_back(Call{Call::Kind::Line, {width, x1, y1, x2, y2}, colour_, net_});
  }
  void DrawCircle(double width, double cx, double cy, double radius) override {
    calls.push_back(Call{Call::Kind::Circle, {width, cx, cy, radius, 0}, colour_, net_});
  }
  void FillRectangle(double cx, double cy, double width, double height) override {
    calls.push_back(Call{Call::Kind::Rectangle, {cx, cy, width, height, 0}, colour_, net_});
  }
  void FillPolygon(std::span<const PagePoint>, const Colour&) override { ADD_FAILURE(); }
  void DrawText(PagePoint, double, std::string_view) override { ADD_FAILURE(); }
  void BeginNet(double net) override { net_ = net; }

  std::vector<Call> calls;

 private:
  Colour colour_ = kBlackColour;
  double net_ = 0;
};

class FixedNet final : public RecordNet {
 public:
  explicit FixedNet(std::uint64_t key) : key_(key) {}
  std::uint64_t Key() override { return key_; }
  std::uint64_t Line() const override { return 1; }

 private:
  std::uint64_t key_;
};

constexpr double kEdgeWidth = 40;
constexpr DesignOffset kOffset{1000, -500};  // the old design moved by

// A record of one pass: the calls it draws (at (0, 0) on the new design's mapping) and its net.
struct Record {
  std::vector<Call> calls;
  double net = 1;
};

Record Track(double net) {
  return {{{Call::Kind::Line, {3000, 200000, 100000, 260000, 140000}, {}, 0}}, net};
}

// Feeds `record` to `canvas` as a pass does, moved by (dx, dy).
void Feed(ElementCanvas& canvas, const Record& record, double dx, double dy) {
  canvas.BeginRecord();
  canvas.BeginNet(record.net);
  canvas.SelectColour(kBlackColour);
  for (const Call& call : record.calls) {
    const double* v = call.values;
    switch (call.kind) {
      case Call::Kind::Line:
        canvas.DrawLine(v[0], v[1] + dx, v[2] + dy, v[3] + dx, v[4] + dy);
        break;
      case Call::Kind::Circle:
        canvas.DrawCircle(v[0], v[1] + dx, v[2] + dy, v[3]);
        break;
      case Call::Kind::Rectangle:
        canvas.FillRectangle(v[0] + dx, v[1] + dy, v[2], v[3]);
        break;
    }
  }
  FixedNet net(static_cast<std::uint64_t>(record.net));
  canvas.EndRecord(0, net);
}

// The old design's records as the old design holds them: where the new design's would be,
// moved back by the offset.
constexpr double kOldDx = -static_cast<double>(kOffset.dx);
constexpr double kOldDy = -static_cast<double>(kOffset.dy);

DrawnElement ElementOf(const Record& record, double dx, double dy) {
  ElementCanvas summed;
  Feed(summed, record, dx, dy);
  const DrawnShape drawn = summed.Shape();
  return DrawnElement{drawn.shape, static_cast<std::uint64_t>(record.net), drawn.x, drawn.y,
                      PassBit(0)};
}

enum class Drawn { Nothing, Fill, Edge };

struct ClassRow {
  const char* name;
  std::vector<Record> oldRecords;
  std::vector<Record> newRecords;
  bool oldSide;  // the side whose first record is drawn
  std::array<Drawn, kDiffTierCount> drawn;
  Colour colour;
};

void PrintTo(const ClassRow& row, std::ostream* out) { *out << row.name; }

class ClassTiers : public ::testing::TestWithParam<ClassRow> {};

TEST_P(ClassTiers, DrawEachClassOnItsTier) {
  const ClassRow& row = GetParam();
  std::vector<DrawnElement> oldElements;
  std::vector<DrawnElement> newElements;
  for (const Record& record : row.oldRecords)
    oldElements.push_back(ElementOf(record, kOldDx, kOldDy));
  for (const Record& record : row.newRecords) newElements.push_back(ElementOf(record, 0, 0));
  const ElementComparison comparison = CompareElements(oldElements, newElements, 1, kOffset);
  ElementClassifier classifier(row.oldSide ? comparison.oldChanged : comparison.newChanged,
                               row.oldSide, kOffset);

  std::array<CallLog, kDiffTierCount> logs;
  TierCanvases tiers;
  for (std::size_t t = 0; t < kDiffTierCount; ++t) tiers[t] = &logs[t];
  ClassCanvas canvas(tiers, classifier, StandardDiffPalette(), row.oldSide, kOffset, kEdgeWidth);
  const Record& record = row.oldSide ? row.oldRecords.front() : row.newRecords.front();
  Feed(canvas, record, row.oldSide ? kOldDx : 0, row.oldSide ? kOldDy : 0);

  for (std::size_t t = 0; t < kDiffTierCount; ++t) {
    SCOPED_TRACE("tier " + std::to_string(t));
    const std::vector<Call>& calls = logs[t].calls;
    switch (row.drawn[t]) {
      case Drawn::Nothing:
        EXPECT_TRUE(calls.empty());
        continue;
      case Drawn::Fill:
        // The record's own drawing, where the new design has it.
        ASSERT_EQ(calls.size(), record.calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
          EXPECT_EQ(calls[i].kind, record.calls[i].kind);
          EXPECT_TRUE(std::equal(std::begin(calls[i].values), std::end(calls[i].values),
                                 std::begin(record.calls[i].values)));
        }
        break;
      case Drawn::Edge:
        ASSERT_FALSE(calls.empty());
        for (const Call& call : calls) EXPECT_EQ(call.values[0], kEdgeWidth);
        break;
    }
    for (const Call& call : calls) {
      EXPECT_EQ(call.colour, row.colour);
      // The new design's net goes with its drawing; the old one's numbers mean nothing there.
      EXPECT_EQ(call.net, row.oldSide ? 0 : record.net);
    }
  }
}

using enum Drawn;
const DiffPalette kPalette = StandardDiffPalette();

INSTANTIATE_TEST_SUITE_P(BothSides, ClassTiers,
                         ::testing::Values(
                             // (tiers: unchanged, removed, reassigned, added, removed edge)
                             ClassRow{"NewUnchanged",
                                      {Track(1)},
                                      {Track(1)},
                                      false,
                                      {Fill, Nothing, Nothing, Nothing, Nothing},
                                      kPalette.unchanged},
                             ClassRow{"OldUnchanged",
                                      {Track(1)},
                                      {Track(1)},
                                      true,
                                      {Nothing, Nothing, Nothing, Nothing, Nothing},
                                      kPalette.unchanged},
                             ClassRow{"NewReassigned",
                                      {Track(1)},
                                      {Track(2)},
                                      false,
                                      {Nothing, Nothing, Fill, Nothing, Nothing},
                                      kPalette.reassigned},
                             ClassRow{"OldReassigned",
                                      {Track(1)},
                                      {Track(2)},
                                      true,
                                      {Nothing, Nothing, Nothing, Nothing, Nothing},
                                      kPalette.reassigned},
                             ClassRow{"NewAdded",
                                      {},
                                      {Track(1)},
                                      false,
                                      {Nothing, Nothing, Nothing, Fill, Nothing},
                                      kPalette.added},
                             ClassRow{"OldRemoved",
                                      {Track(1)},
                                      {},
                                      true,
                                      {Nothing, Fill, Nothing, Nothing, Edge},
                                      kPalette.removed}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(DiffTiers, ChangesLieOverWhatStayedAndTheRemovedEdgeOverAll) {
  // The stacking, bottom first, and the class each tier's drawing takes its colour from.
  const std::vector<std::pair<DiffTier, ElementClass>> expected{
      {DiffTier::Unchanged, ElementClass::Unchanged},
      {DiffTier::Removed, ElementClass::Removed},
      {DiffTier::Reassigned, ElementClass::Reassigned},
      {DiffTier::Added, ElementClass::Added},
      {DiffTier::RemovedEdge, ElementClass::Removed}};
  ASSERT_EQ(expected.size(), kDiffTierCount);
  for (std::size_t t = 0; t < kDiffTierCount; ++t) {
    EXPECT_EQ(static_cast<std::size_t>(expected[t].first), t);
    EXPECT_EQ(TierClass(expected[t].first), expected[t].second);
  }
}

// ---- the removed drawing's edge --------------------------------------------------------------

struct Point {
  double x, y;
};

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// Points along a call's drawing: a line's centre line, a circle's circumference, a rectangle's
// border.
std::vector<Point> PointsAlong(const Call& call) {
  constexpr int kSamples = 256;
  const double* v = call.values;
  std::vector<Point> points;
  const auto along = [&](Point a, Point b) {
    for (int i = 0; i <= kSamples; ++i) {
      const double t = static_cast<double>(i) / kSamples;
      points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  };
  switch (call.kind) {
    case Call::Kind::Line:
      along({v[1], v[2]}, {v[3], v[4]});
      break;
    case Call::Kind::Circle:
      for (int i = 0; i < kSamples; ++i) {
        const double angle = 2 * std::numbers::pi * i / kSamples;
        points.push_back({v[1] + v[3] * std::cos(angle), v[2] + v[3] * std::sin(angle)});
      }
      break;
    case Call::Kind::Rectangle: {
      const double a = std::floor(v[2] / 2) * 10, b = std::floor(v[3] / 2) * 10;
      along({v[0] - a, v[1] - b}, {v[0] + a, v[1] - b});
      along({v[0] + a, v[1] - b}, {v[0] + a, v[1] + b});
      along({v[0] + a, v[1] + b}, {v[0] - a, v[1] + b});
      along({v[0] - a, v[1] + b}, {v[0] - a, v[1] - b});
      break;
    }
  }
  return points;
}

// How far `p` lies from the centre line of an edge's call (a line or a circle).
double DistanceToCall(Point p, const Call& call) {
  const double* v = call.values;
  if (call.kind == Call::Kind::Circle) return std::abs(Distance(p, {v[1], v[2]}) - v[3]);
  return DistanceToSegment(p, {v[1], v[2]}, {v[3], v[4]});
}

// A drawing's outer and inner boundary, as the distance of a point from it, and points all
// along it; half the stroke's width (0 for a filled rectangle).
struct Boundary {
  std::function<double(Point)> distance;
  std::vector<Point> points;
  double halfWidth = 0;
};

// The boundary of what a stroke of `width` (0: the default) along `call`'s path covers, and of
// a filled rectangle.
Boundary BoundaryOf(const Call& call, double grownBy) {
  const double* v = call.values;
  const double half = (v[0] == 0 ? 500 : v[0]) / 2 + grownBy;
  Boundary boundary;
  if (call.kind != Call::Kind::Rectangle) boundary.halfWidth = half - grownBy;
  switch (call.kind) {
    case Call::Kind::Line: {
      const Point a{v[1], v[2]}, b{v[3], v[4]};
      boundary.distance = [=](Point p) { return std::abs(DistanceToSegment(p, a, b) - half); };
      // Points at `half` from the path, in every direction from each of many points on it.
      for (const Point& on : PointsAlong(call)) {
        for (int i = 0; i < 64; ++i) {
          const double angle = 2 * std::numbers::pi * i / 64;
          const Point p{on.x + half * std::cos(angle), on.y + half * std::sin(angle)};
          if (DistanceToSegment(p, a, b) >= half * 0.999) boundary.points.push_back(p);
        }
      }
      break;
    }
    case Call::Kind::Circle: {
      const Point c{v[1], v[2]};
      const double outer = v[3] + half, inner = v[3] - half;
      boundary.distance = [=](Point p) {
        const double d = Distance(p, c);
        return inner > 0 ? std::min(std::abs(d - outer), std::abs(d - inner)) : std::abs(d - outer);
      };
      for (const double r : {outer, inner}) {
        if (r <= 0) continue;
        Call ring = call;
        ring.values[3] = r;
        for (const Point& p : PointsAlong(ring)) boundary.points.push_back(p);
      }
      break;
    }
    case Call::Kind::Rectangle: {
      Call grown = call;
      grown.values[2] += grownBy / 5;
      grown.values[3] += grownBy / 5;
      const std::vector<Point> border = PointsAlong(grown);
      const double a = std::floor(grown.values[2] / 2) * 10,
                   b = std::floor(grown.values[3] / 2) * 10;
      const Point c{v[0], v[1]};
      boundary.distance = [=](Point p) {
        const double outX = std::abs(p.x - c.x) - a, outY = std::abs(p.y - c.y) - b;
        if (outX <= 0 && outY <= 0) return std::min(-outX, -outY);
        return std::hypot(std::max(outX, 0.0), std::max(outY, 0.0));
      };
      boundary.points = border;
      break;
    }
  }
  return boundary;
}

struct EdgeRow {
  const char* name;
  Call drawing;
  double grownBy = 0;  // the boundary checked against, grown (a mismatch row: must not match)
};

void PrintTo(const EdgeRow& row, std::ostream* out) { *out << row.name; }

class RemovedEdge : public ::testing::TestWithParam<EdgeRow> {};

TEST_P(RemovedEdge, RunsAllAlongTheDrawingsEdge) {
  const EdgeRow& row = GetParam();
  const Record record{{row.drawing}, 1};
  std::vector<DrawnElement> oldElements{ElementOf(record, kOldDx, kOldDy)};
  std::vector<DrawnElement> newElements;
  const ElementComparison comparison = CompareElements(oldElements, newElements, 1, kOffset);
  ElementClassifier classifier(comparison.oldChanged, true, kOffset);
  std::array<CallLog, kDiffTierCount> logs;
  TierCanvases tiers;
  for (std::size_t t = 0; t < kDiffTierCount; ++t) tiers[t] = &logs[t];
  ClassCanvas canvas(tiers, classifier, StandardDiffPalette(), true, kOffset, kEdgeWidth);
  Feed(canvas, record, kOldDx, kOldDy);
  const std::vector<Call>& edge = logs[static_cast<std::size_t>(DiffTier::RemovedEdge)].calls;
  ASSERT_FALSE(edge.empty());

  // Every point of the edge lies on the boundary, and every point of the boundary on the edge;
  // within a fiftieth of the drawing's half width (its round ends are drawn in straight pieces)
  // and a design unit.
  const Boundary boundary = BoundaryOf(row.drawing, row.grownBy);
  const double tolerance = 1 + boundary.halfWidth / 50;
  double farthestOff = 0;
  for (const Call& call : edge) {
    EXPECT_NE(call.kind, Call::Kind::Rectangle);
    for (const Point& p : PointsAlong(call)) {
      farthestOff = std::max(farthestOff, boundary.distance(p));
    }
  }
  double farthestMissed = 0;
  for (const Point& p : boundary.points) {
    double nearest = INFINITY;
    for (const Call& call : edge) nearest = std::min(nearest, DistanceToCall(p, call));
    farthestMissed = std::max(farthestMissed, nearest);
  }
  const bool matches = farthestOff <= tolerance && farthestMissed <= tolerance;
  EXPECT_EQ(matches, row.grownBy == 0)
      << "edge off the boundary by " << farthestOff << ", boundary missed by " << farthestMissed;
}

Call Line(double width, double x1, double y1, double x2, double y2) {
  return {Call::Kind::Line, {width, x1, y1, x2, y2}, {}, 0};
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, RemovedEdge,
    ::testing::Values(
        EdgeRow{"SlantingTrack", Line(3000, 200000, 100000, 260000, 140000)},
        EdgeRow{"TrackOfDefaultWidth", Line(0, 200000, 100000, 200000, 90000)},
        // A round hole or land: a stroke without length.
        EdgeRow{"Disc", Line(8000, 300000, 300000, 300000, 300000)},
        EdgeRow{"Ring", {Call::Kind::Circle, {1000, 300000, 300000, 2000, 0}, {}, 0}},
        // A ring whose stroke covers its centre: a disc.
        EdgeRow{"FilledRing", {Call::Kind::Circle, {5000, 300000, 300000, 2000, 0}, {}, 0}},
        EdgeRow{"ThinCircleOfDefaultWidth",
                {Call::Kind::Circle, {0, 300000, 300000, 4000, 0}, {}, 0}},
        EdgeRow{"FilledRectangle", {Call::Kind::Rectangle, {300000, 300000, 1205, 600, 0}, {}, 0}},
        // Mismatch rows: the edge of a drawing 0.01 mm wider is not this one's.
        EdgeRow{"MismatchTrackWider", Line(3000, 200000, 100000, 260000, 140000), 100},
        EdgeRow{"MismatchRectangleWider",
                {Call::Kind::Rectangle, {300000, 300000, 1205, 600, 0}, {}, 0},
                100}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace laytint
