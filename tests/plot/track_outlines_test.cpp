/*
 * Checks the track-outline geometry helpers. SegmentAngle and DegToRad are tested on their own
 * value of pi, DrawSegmentOutline and its Edges variant on exact call strings from a
 * RecordingCanvas, and DrawArcTrack and DrawArcOutline on numeric pieces collected by PieceCanvas.
 * The arc tests check the piece count, that each piece joins the last, the radius, and equal
 * angular steps, all measured with true pi against the code's own.
 */
#include "plot/track_outlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/recording_canvas.h"

namespace laytint {
namespace {

using testing::RecordingCanvas;
using Calls = std::vector<std::string>;

// Keeps the pieces of an arc as numbers, to check their geometry about the centre.
class PieceCanvas final : public Canvas {
 public:
  struct Piece {
    double width, x1, y1, x2, y2;
  };
  // Every call that is not a line only bumps this count, so an arc test can require that nothing
  // but DrawLine was called.
  void RestateColour(const Colour&) override { ++others; }
  void SelectColour(const Colour&) override { ++others; }
  void DrawLine(double width, double x1, double y1, double x2, double y2) override {
    pieces.push_back({width, x1, y1, x2, y2});
  }
  void DrawCircle(double, double, double, double) override { ++others; }
  void FillRectangle(double, double, double, double) override { ++others; }
  void FillPolygon(std::span<const PagePoint>, const Colour&) override { ++others; }
  void DrawText(PagePoint, double, std::string_view) override { ++others; }

  std::vector<Piece> pieces;
  int others = 0;
};

// True pi, independent of the 3.14159 the code uses. Measuring with it keeps the check separate
// from the code, and the small difference stays inside the 1e-3 step tolerance.
constexpr double kTrueDegreesPerRadian = 180 / 3.14159265358979323846;

// Angle of (x, y) about the centre, folded into [0, 360). For example, (10000, 13000) about
// (10000, 10000) gives 90.
double DegreesAbout(double x, double y, double xc, double yc) {
  double a = std::atan2(y - yc, x - xc) * kTrueDegreesPerRadian;
  return a < 0 ? a + 360 : a;
}

// A zero vector counts as straight up (90). The diagonals show the short pi: arctan(1) × 180 /
// 3.14159 = 45.0000380099, and the other quadrants mirror it, for example 360 − 45.0000380099 =
// 314.9999619901.
TEST(SegmentAngle, UsesItsOwnPiAndCoversEveryQuadrant) {
  struct Case {
    double dx, dy, degrees;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, 90},  {0, 5, 90},  {0, -5, 270},  {5, 0, 0},
      {-5, 0, 180}, {1, 1, 45.0000380099},  // arctan(1) × 180 / 3.14159
      {1, -1, 314.9999619901}, {-1, 1, 134.9999619901}, {-1, -1, 225.0000380099},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A tolerance of 1e-9 is far below the 3.8e-5 a true-pi result would differ by, so it tells
    // the two values of pi apart.
    EXPECT_NEAR(SegmentAngle(c.dx, c.dy), c.degrees, 1e-9) << c.dx << ", " << c.dy;
  }
}

TEST(DegToRad, Uses3Point14159) {
  EXPECT_DOUBLE_EQ(DegToRad(180), 3.14159);
  EXPECT_DOUBLE_EQ(DegToRad(90), 1.570795);
}

// Width 400 puts the end circles at radius 200 and the edges at 199. The horizontal case given
// from 1000 to 0 is drawn from 0 to 1000, and width 401 halves down to the same 200.
TEST(DrawSegmentOutline, EdgesSit199OffTheCentreLineForHalfWidth200) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2, width;
    Calls calls;
  };
  // clang-format off
  const Case cases[] = {
      {"horizontal, ends exchanged by value", 1000, 0, 0, 0, 400,
       {"DrawLine(0, 0, -199, 1000, -199)", "DrawLine(0, 0, 199, 1000, 199)",
        "DrawCircle(0, 0, 0, 200)", "DrawCircle(0, 1000, 0, 200)"}},
      {"vertical", 0, 0, 0, 1000, 400,
       {"DrawLine(0, 199, 0, 199, 1000)", "DrawLine(0, -199, 0, -199, 1000)",
        "DrawCircle(0, 0, 0, 200)", "DrawCircle(0, 0, 1000, 200)"}},
      {"odd width halves down", 0, 0, 1000, 0, 401,
       {"DrawLine(0, 0, -199, 1000, -199)", "DrawLine(0, 0, 199, 1000, 199)",
        "DrawCircle(0, 0, 0, 200)", "DrawCircle(0, 1000, 0, 200)"}},
      // 3.1415 for the offsets: 706 and 707 where 3.14159 would give 707 and 707
      {"diagonal", 0, 0, 1000, 1000, 2000,
       {"DrawLine(0, 706, -707, 1706, 293)", "DrawLine(0, -707, 707, 293, 1707)",
        "DrawCircle(0, 0, 0, 1000)", "DrawCircle(0, 1000, 1000, 1000)"}},
      {"equal ends draw nothing", 500, 500, 500, 500, 400, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    RecordingCanvas canvas;
    DrawSegmentOutline(canvas, c.x1, c.y1, c.x2, c.y2, c.width);
    EXPECT_EQ(canvas.calls, c.calls) << c.what;
  }
}

// Unlike DrawSegmentOutline, this keeps the ends as given: 1000 stays first. With the segment
// running toward smaller x, the +199 edge comes before the −199 one.
TEST(DrawSegmentOutlineEdges, KeepsTheEndsAsGiven) {
  RecordingCanvas canvas;
  DrawSegmentOutlineEdges(canvas, 1000, 0, 900, 0, 400);
  const Calls expected = {"DrawLine(0, 1000, 199, 900, 199)",
                          "DrawLine(0, 1000, -199, 900, -199)",
                          "DrawCircle(0, 1000, 0, 200)", "DrawCircle(0, 900, 0, 200)"};
  EXPECT_EQ(canvas.calls, expected);
}

// Start, centre and end points, with the expected piece count and total sweep.
struct ArcCase {
  const char* what;
  double xs, ys, xc, yc, xe, ye;
  int pieces;
  double sweep;  // degrees
};

void PrintTo(const ArcCase& row, std::ostream* out) { *out << row.what; }

class ArcPieces : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcPieces, RunCounterClockwiseInEqualStepsOnTheStartRadius) {
  const ArcCase& c = GetParam();
  PieceCanvas canvas;
  DrawArcTrack(canvas, 300, c.xs, c.ys, c.xc, c.yc, c.xe, c.ye, kKeepColour);
  ASSERT_EQ(static_cast<int>(canvas.pieces.size()), c.pieces);
  EXPECT_EQ(canvas.others, 0);
  // The radius is taken from the start point, rounded. Each piece's end must lie on it, whatever
  // the given end point's distance.
  const double radius = std::round(std::hypot(c.xs - c.xc, c.ys - c.yc));
  const double step = c.sweep / c.pieces;
  double turned = 0;
  for (std::size_t i = 0; i < canvas.pieces.size(); ++i) {
    const PieceCanvas::Piece& p = canvas.pieces[i];
    EXPECT_EQ(p.width, 300);
    EXPECT_NEAR(std::hypot(p.x2 - c.xc, p.y2 - c.yc), radius, 1e-6);
    if (i > 0) {  // joined: each piece starts where the last one ended
      EXPECT_EQ(p.x1, canvas.pieces[i - 1].x2);
      EXPECT_EQ(p.y1, canvas.pieces[i - 1].y2);
    }
    // The difference is wrapped into [0, 360). For example, a piece from 355° to 7° gives −348,
    // which becomes 12.
    double d = DegreesAbout(p.x2, p.y2, c.xc, c.yc) - DegreesAbout(p.x1, p.y1, c.xc, c.yc);
    if (d < 0) d += 360;
    EXPECT_NEAR(d, step, 1e-3) << "piece " << i;
    turned += d;
  }
  EXPECT_NEAR(turned, c.sweep, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcPieces,
    ::testing::Values(
        // r 3000, 90°: RoundDown(1.5) = 1 piece becomes 10
        ArcCase{"quarter", 13000, 10000, 10000, 10000, 10000, 13000, 10, 90},
        // r 3000, 180°: 3 pieces of 60°
        ArcCase{"half", 13000, 10000, 10000, 10000, 7000, 10000, 3, 180},
        // equal angles: a full circle; r 20000 gives 50 pieces of 7.2°
        ArcCase{"full circle", 30000, 10000, 10000, 10000, 20000, 10000, 50, 360},
        // end angle just below the start angle: 355°, r 3000 gives RoundDown(5.92) = 5 pieces
        ArcCase{"355 degrees", 2954.423259, 520.944533, 0, 0, 2988.584910, 261.467228, 5, 355},
        // the end point's distance does not count, only its angle
        ArcCase{"end off the radius", 13000, 10000, 10000, 10000, 10000, 99999, 10, 90}),
    [](const ::testing::TestParamInfo<ArcCase>& param) {
      // Parameter names may hold only letters, digits and underscores, so "full circle" becomes
      // "full_circle" and "355 degrees" becomes "355_degrees".
      std::string name = param.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The start point on the centre gives a zero radius, and not even a colour is written.
TEST(DrawArcTrack, StartOnTheCentreDrawsNothing) {
  RecordingCanvas canvas;
  DrawArcTrack(canvas, 300, 100, 100, 100, 100, 500, 500, kKeepColour);
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(DrawArcTrack, WidthZeroBecomes500AndAColourIsWrittenFirst) {
  RecordingCanvas canvas;
  DrawArcTrack(canvas, 0, 13000, 10000, 10000, 10000, 7000, 10000, 2);
  ASSERT_EQ(canvas.calls.size(), 4u);
  EXPECT_EQ(canvas.calls[0], "Colour(1 0 0)");
  EXPECT_EQ(canvas.CurrentColour(), (Colour{1, 0, 0}));
  EXPECT_EQ(canvas.calls[1].rfind("DrawLine(500, 13000, 10000, ", 0), 0u) << canvas.calls[1];
  EXPECT_EQ(canvas.calls[3].rfind("DrawLine(500, ", 0), 0u) << canvas.calls[3];
}

TEST(DrawArcOutline, DrawsOuterAndInnerEdgeThenTheEndCircles) {
  // Quarter arc of radius 10000 and width 2000: the outer edge on radius 11000 (50 pieces a
  // circle: 12), the inner on 9000 (30 a circle: 7), then circles of radius 1000 at the end
  // point and at the start point.
  PieceCanvas pieces;
  // Arguments are start (20000, 10000), centre, end (10000, 20000) and width 2000, so the outer
  // edge starts at 21000 and the inner at 19000. That gives 12 + 7 = 19 pieces.
  DrawArcOutline(pieces, 20000, 10000, 10000, 10000, 10000, 20000, 2000);
  ASSERT_EQ(pieces.pieces.size(), 19u);
  EXPECT_EQ(pieces.others, 2);
  const PieceCanvas::Piece& outerFirst = pieces.pieces[0];
  const PieceCanvas::Piece& outerLast = pieces.pieces[11];
  const PieceCanvas::Piece& innerFirst = pieces.pieces[12];
  const PieceCanvas::Piece& innerLast = pieces.pieces[18];
  EXPECT_EQ(outerFirst.x1, 21000);
  EXPECT_EQ(outerFirst.y1, 10000);
  EXPECT_NEAR(std::hypot(outerLast.x2 - 10000, outerLast.y2 - 10000), 11000, 1e-6);
  EXPECT_NEAR(DegreesAbout(outerLast.x2, outerLast.y2, 10000, 10000), 90, 1e-3);
  EXPECT_EQ(innerFirst.x1, 19000);
  EXPECT_EQ(innerFirst.y1, 10000);
  EXPECT_NEAR(std::hypot(innerLast.x2 - 10000, innerLast.y2 - 10000), 9000, 1e-6);
  for (const PieceCanvas::Piece& p : pieces.pieces) EXPECT_EQ(p.width, 500);

  // On the recording canvas there are 21 calls: the 19 lines, then the end point's circle before
  // the start point's.
  RecordingCanvas canvas;
  DrawArcOutline(canvas, 20000, 10000, 10000, 10000, 10000, 20000, 2000);
  ASSERT_EQ(canvas.calls.size(), 21u);
  EXPECT_EQ(canvas.calls[19], "DrawCircle(0, 10000, 20000, 1000)");
  EXPECT_EQ(canvas.calls[20], "DrawCircle(0, 20000, 10000, 1000)");
}

}  // namespace
}  // namespace laytint
