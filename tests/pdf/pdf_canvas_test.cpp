/*
 * Tests for PdfCanvas: the fixture builds a ContentStream over an in-memory file and a PdfCanvas
 * over it, using the fixture's page setup and style. Each test draws, then reads back the CR LF
 * lines that follow the six-line prologue. The tests check when widths and colours are written,
 * and the shapes, offsets and mirroring of circles, rectangles and polygons. They also check
 * number formatting, text escapes, and drawing calls that are dropped and counted because their
 * numbers are too large.
 */
#include "pdf/pdf_canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/pdf_golden.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;

// A canvas writing into a real content stream; the lines are read back from the file.
class PdfCanvasTest : public ::testing::Test {
 protected:
  // Offsets 100 and 50 put the design origin at "100 50", and mirroring reflects x at 842: a
  // mirrored centre of 100 lands at 742.
  PdfCanvasTest() {
    page_.pageOffsetX = 100;
    page_.pageOffsetY = 50;
    page_.mirrorOffset = 842;
  }

  // Built on first use, so a test can change page_ or style_ before drawing; BeginContent writes
  // the prologue that Written() later checks.
  PdfCanvas& Canvas() {
    if (!canvas_) {
      stream_ = std::make_unique<ContentStream>(file_);
      canvas_ = std::make_unique<PdfCanvas>(*stream_, page_, style_);
      canvas_->BeginContent();
    }
    return *canvas_;
  }

  // What was written after the prologue.
  Lines Written() {
    // Creates the canvas if the test drew nothing, so the prologue is always there; Close must
    // come before reading the file's bytes, so Written() can be called only once per stream.
    Canvas();
    stream_->Close();
    Lines lines = testing::SplitCrLf(file_.Bytes());
    // The first six lines are the prologue, compared to the golden one; a shorter output fails
    // here instead of being silently sliced.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 6), testing::Prologue());
    return Lines(lines.begin() + 6, lines.end());
  }

  MemoryFile file_{"A"};
  PageSetup page_;
  CanvasStyle style_;
  std::unique_ptr<ContentStream> stream_;
  std::unique_ptr<PdfCanvas> canvas_;
};

TEST_F(PdfCanvasTest, PrologueSetsRoundCapsBlackAndTheThinWidth) {
  Canvas().SelectColour(kBlackColour);  // black is current after the prologue: nothing written
  const Lines lines = Written();
  EXPECT_EQ(lines, Lines{});
}

// Width 0 is written as 0.142; 10000 units are 2.84 points, and 12345 units are 3.50598, cut to
// 3.5, giving 102.84 and 53.5 after the offsets.
TEST_F(PdfCanvasTest, LineOfWidthZeroIsDrawnWithFiveHundredUnits) {
  Canvas().DrawLine(0, 0, 0, 10000, 12345);
  EXPECT_EQ(Written(), (Lines{"0.142 w", "100 50 m", "102.84 53.5 l", "S"}));
}

// Change is judged on the requested width in units, not on the text written, so widths 1 and 2
// both write "0.1 w".
TEST_F(PdfCanvasTest, WidthIsWrittenOnlyWhenTheRequestedWidthChanges) {
  Canvas().DrawLine(1000, 0, 0, 0, 0);
  Canvas().DrawLine(1000, 0, 0, 0, 0);
  Canvas().DrawLine(1, 0, 0, 0, 0);  // 0.000284 point: "0.1" in its place
  Canvas().DrawLine(2, 0, 0, 0, 0);  // remembered is 1, not 0.1: written again
  Canvas().DrawCircle(2, 0, 0, 0);   // same request: nothing
  Canvas().DrawLine(1000, 0, 0, 0, 0);
  Lines widths;
  for (const std::string& line : Written()) {
    if (line.ends_with(" w")) widths.push_back(line);
  }
  EXPECT_EQ(widths, (Lines{"0.284 w", "0.1 w", "0.1 w", "0.284 w"}));
}

TEST_F(PdfCanvasTest, FirstWidthOfASaveIsAlwaysWritten) {
  // 704.225352... units map to about 0.2 point, the prologue's width; it is written all the same.
  Canvas().SetLineWidth(0.2);
  // The second identical request finds the width already current and writes nothing.
  Canvas().SetLineWidth(0.2);
  EXPECT_EQ(Written(), (Lines{"0.2 w"}));
}

// With widths off, no call writes a width line, not even an explicit SetLineWidth.
TEST_F(PdfCanvasTest, OutlineDisplayWritesNoWidthAtAll) {
  style_.widths = false;
  Canvas().DrawLine(20000, 0, 0, 10000, 0);
  Canvas().DrawCircle(0, 0, 0, 0);
  Canvas().SetLineWidth(3);
  for (const std::string& line : Written()) EXPECT_FALSE(line.ends_with(" w")) << line;
}

// RestateColour writes "RG" every time, while SelectColour writes only when the colour differs
// from the current one; the width is written once for all three lines.
TEST_F(PdfCanvasTest, SetColourIsWrittenEvenWhenCurrentChangeColourOnlyWhenNot) {
  const Colour red{1, 0, 0};
  Canvas().RestateColour(red);
  Canvas().DrawLine(0, 0, 0, 0, 0);
  Canvas().RestateColour(red);
  Canvas().DrawLine(0, 0, 0, 0, 0);
  Canvas().SelectColour(red);
  Canvas().DrawLine(0, 0, 0, 0, 0);
  Canvas().SelectColour(Colour{0.39, 0, 0.39});
  EXPECT_EQ(Written(), (Lines{"1 0 0 RG", "0.142 w", "100 50 m", "100 50 l", "S",  //
                              "1 0 0 RG", "100 50 m", "100 50 l", "S",             //
                              "100 50 m", "100 50 l", "S", "0.39 0 0.39 RG"}));
}

TEST_F(PdfCanvasTest, CircleIsFourStrokedQuartersWithControlPointsAtFiftyFivePercent) {
  Canvas().RestateColour(PaletteColour(4));
  Canvas().DrawCircle(0, 0, 0, 10000);
  // x0..x4 = 100, 101.56, 102.84, 98.43, 97.16 (c + k = 1.562 cut to 1.56); y likewise from 50.
  EXPECT_EQ(Written(), (Lines{"0 1 0 RG", "0.142 w",  //
                              "102.84 50 m", "102.84 51.56 101.56 52.84 100 52.84 c", "S",
                              "100 52.84 m", "98.43 52.84 97.16 51.56 97.16 50 c", "S",
                              "97.16 50 m", "97.16 48.43 98.43 47.16 100 47.16 c", "S",
                              "100 47.16 m", "101.56 47.16 102.84 48.43 102.84 50 c", "S"}));
}

// 842 − 102.84 = 739.16 and 842 − 98.43 = 743.57, which is cut to 743.56: the mirroring happens
// before the cut. Thirteen lines means one width line plus four quarters of three lines each.
TEST_F(PdfCanvasTest, MirroredCircleMirrorsEveryXBeforeTheCut) {
  style_.mirror = true;
  Canvas().DrawCircle(0, 0, 0, 10000);
  const Lines lines = Written();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[1], "739.16 50 m");
  EXPECT_EQ(lines[2], "739.16 51.56 740.43 52.84 742 52.84 c");
  EXPECT_EQ(lines[5], "743.56 52.84 744.84 51.56 744.84 50 c");
}

// With radius 0 every point, control points included, is the centre (102.84, 53.5).
TEST_F(PdfCanvasTest, CircleOfRadiusZeroStaysOnTheCentre) {
  Canvas().DrawCircle(0, 10000, 12345, 0);
  const Lines lines = Written();
  ASSERT_EQ(lines.size(), 13u);
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(lines[1 + 3 * q], "102.84 53.5 m");
    EXPECT_EQ(lines[2 + 3 * q], "102.84 53.5 102.84 53.5 102.84 53.5 c");
    EXPECT_EQ(lines[3 + 3 * q], "S");
  }
}

// The rectangle is centred: a half-width of 500 units is 1.42 points, so x runs from 98.58 to
// 101.42; a half-height of 250 units is 0.71, so y runs from 49.29 to 50.71. After Q the stroke
// colour is written again.
TEST_F(PdfCanvasTest, RectangleIsFilledInTheStrokeColourAndRestoresIt) {
  Canvas().FillRectangle(0, 0, 1001, 500);  // half of 1001 cut to 500
  Canvas().RestateColour(PaletteColour(100));
  Canvas().FillRectangle(0, 0, 1000, 500);
  const Lines body = {"98.58 49.29 m", "101.42 49.29 l", "101.42 50.71 l", "98.58 50.71 l"};
  Lines expected = {"q", "0 0 0 rg"};
  expected.insert(expected.end(), body.begin(), body.end());
  expected.insert(expected.end(), {"f", "Q", "0 0 0 RG", "1 1 1 RG", "q", "1 1 1 rg"});
  expected.insert(expected.end(), body.begin(), body.end());
  expected.insert(expected.end(), {"f", "Q", "1 1 1 RG"});
  EXPECT_EQ(Written(), expected);
}

// Mirrored, 98.58 becomes 743.42 and 101.42 becomes 740.58; the corner order is kept, so the first
// x is now the larger one.
TEST_F(PdfCanvasTest, MirroredRectangleKeepsLeftAndRightInTheirRoles) {
  style_.mirror = true;
  Canvas().FillRectangle(0, 0, 1000, 500);
  const Lines lines = Written();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "743.42 49.29 m");
  EXPECT_EQ(lines[3], "740.58 49.29 l");
  EXPECT_EQ(lines[5], "743.42 50.71 l");
}

TEST_F(PdfCanvasTest, NumbersOnTheScaleTwoPageFollowTheOffsetAsComputed) {
  // At scale 2 the default design's page offset X is -1.40000000000002, so the design point
  // (0, 0) is cut down to -1.41; widths are scaled but not cut.
  style_.scale = 2;
  page_ = SetUpPage(DesignExtents{}, 2);
  // SetUpPage replaces the fixture's offsets with those computed for the default design at scale
  // 2.
  Canvas().DrawLine(0, 0, 0, 100000, 100000);
  EXPECT_EQ(Written(), (Lines{"0.284 w", "-1.41 -33.4 m", "55.39 23.4 l", "S"}));
}

TEST_F(PdfCanvasTest, WidthAtSmallScaleIsWrittenToFifteenDigits) {
  style_.scale = 0.3;  // 0.3 × 0.142 = 0.04259999999999999
  Canvas().DrawLine(0, 0, 0, 0, 0);
  EXPECT_EQ(Written().front(), "0.0426 w");
}

// The corners are page points, so no offset is added; each fill component is written with two
// decimals, so 0.7059 becomes 0.71.
TEST_F(PdfCanvasTest, PolygonIsFilledInItsOwnColourToTwoDecimalsAndRestoresTheStroke) {
  Canvas().RestateColour(Colour{0, 0, 1});
  const PagePoint corners[] = {{126.304, 89.575}, {121.375, 71.1549}, {-0.001, 2}};
  Canvas().FillPolygon(corners, Colour{1, 0.7059, 0});
  EXPECT_EQ(Written(), (Lines{"0 0 1 RG", "q", "1.00 0.71 0.00 rg", "126.3 89.58 m",
                              "121.38 71.15 l", "0 2 l", "f", "Q", "0 0 1 RG"}));
}

// The lines of a drawing call go into room reserved for the longest numbers there are.
TEST_F(PdfCanvasTest, LinesOfTheLongestNumbersAreWrittenWhole) {
  // A negative denormal and the largest double have the longest fixed-point texts, so the reserved
  // room must hold all three components.
  const double tiny = -std::numeric_limits<double>::denorm_min();
  const double huge = std::numeric_limits<double>::max();
  const Colour extreme{tiny, huge, tiny};
  Canvas().RestateColour(extreme);
  Canvas().FillRectangle(0, 0, 1000, 500);
  const PagePoint corners[] = {{0, 0}, {1, 1}};
  Canvas().FillPolygon(corners, Colour{huge, -huge, tiny});
  const std::string stroke = StrokeColourOperator(extreme);
  ASSERT_EQ(stroke.size(), 341 + 1 + 309 + 1 + 341 + 3);  // "-0.000…" "1797…000" "-0.000…" "RG"
  const std::string fill = stroke.substr(0, stroke.size() - 2) + "rg";
  char fixed[400];
  std::snprintf(fixed, sizeof fixed, "%.2f", huge);
  const std::string polygonFill = std::string(fixed) + " -" + fixed + " 0.00 rg";
  EXPECT_EQ(Written(), (Lines{stroke, "q", fill, "98.58 49.29 m", "101.42 49.29 l",
                              "101.42 50.71 l", "98.58 50.71 l", "f", "Q", stroke, "q", polygonFill,
                              "0 0 m", "1 1 l", "f", "Q", stroke}));
}

// A polygon of any number of corners fits the stream: its corners go in pieces.
TEST_F(PdfCanvasTest, PolygonOfManyCornersIsWrittenWhole) {
  // Corners whose x is i and y is i + 0.25: one "m" line, then 999 "l" lines, more than one
  // reservation would hold.
  std::vector<PagePoint> corners;
  Lines expected = {"q", "0.00 0.00 0.00 rg"};
  for (int i = 0; i < 1000; ++i) {
    corners.push_back(PagePoint{static_cast<double>(i), i + 0.25});
    expected.push_back(std::to_string(i) + " " + std::to_string(i) + ".25" +
                       (i == 0 ? " m" : " l"));
  }
  expected.insert(expected.end(), {"f", "Q", "0 0 0 RG"});
  Canvas().FillPolygon(corners, kBlackColour);
  EXPECT_EQ(Written(), expected);
}

TEST_F(PdfCanvasTest, TextIsTheTitleBlocksLinesInCp932WithEscapes) {
  // Position (80, 10) is written as given, without page offsets.
  Canvas().DrawText(PagePoint{80, 10}, 12, "層 (a)\\表");
  const Lines lines = Written();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
            (Lines{"0 0 0 rg", "BT", "/F1 12 Tf            % setfont", "1 0 0 1 80 10 Tm    % moveto"}));
  // 層 is 91 77, 表 is 95 5C: its trail byte is escaped like a backslash.
  EXPECT_EQ(lines[4], "(\x91\x77 \\(a\\)\\\\\x95\\\x5C) Tj     % show");
  EXPECT_EQ(lines[5], "ET");
}

// A drawing call that would write a number beyond 32 bits writes nothing at all, not even its
// width, and is counted.
TEST_F(PdfCanvasTest, CallsWithNumbersBeyondWhatReadersTakeAreLeftOutAndCounted) {
  // Each call holds one number out of range: 1e13 units is 2.84e9 points, beyond 2^31, and so are
  // a width of 1e26, a radius of 1e15, a rectangle width of 1e15 and a polygon x of 3e9.
  Canvas().DrawLine(0, 0, 0, 1e13, 0);
  Canvas().DrawLine(1e26, 0, 0, 1, 1);
  Canvas().DrawCircle(0, 0, 0, 1e15);
  Canvas().FillRectangle(0, 0, 1e15, 10);
  const PagePoint far[] = {{0, 0}, {3e9, 0}};
  Canvas().FillPolygon(far, kBlackColour);
  EXPECT_EQ(Canvas().LeftOut().drawingCalls, 5u);
  EXPECT_EQ(Written(), Lines{});
  // In outline display the width is never written, so it cannot be too large.
  style_.widths = false;
  // The canvas is reset before the stream it refers to, and the file is replaced, so the next
  // Canvas() starts afresh and reads the changed style.
  canvas_.reset();
  stream_.reset();
  file_ = MemoryFile("B");
  Canvas().DrawLine(1e26, 0, 0, 1, 1);
  EXPECT_EQ(Canvas().LeftOut().drawingCalls, 0u);
}

}  // namespace
}  // namespace laytint
