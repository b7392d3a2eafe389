/*
 * Checks how DrawPad renders one pad for a given pad code and layer mask, and how DrawArc and
 * DrawThermal build thermal reliefs, by drawing onto a RecordingCanvas and comparing the calls it
 * recorded as text. Each parameterised PadCase builds its PadContext with Pad, and Draw runs
 * DrawPad with fresh PlotOptions whose metal mask check follows the case, net number 0 and a
 * default NetColourNumbers. PadNetColourTest reruns pads with net colouring on and net 1, so the
 * colour call can be seen before the shapes. The arc and thermal tests read the recorded DrawLine
 * strings back into numbers with Lines and check end points, radii and chaining within 1e-6.
 */
#include "plot/draw_pad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "draw/plot_options.h"
#include "layers/layer_table.h"
#include "support/recording_canvas.h"

namespace laytint {
namespace {

using testing::RecordingCanvas;
using Calls = std::vector<std::string>;

// Pad centre used by every case; expected coordinates are offsets from (100000, 50000), so a half
// side of 4900 gives x from 95100 to 104900.
constexpr double kX = 100000;
constexpr double kY = 50000;

// A pad at (kX, kY) on the layers of `layerWord` with the given field 21 bits; bit 11 is
// always set, as the layer pass sets it.
PadContext Pad(const char* layerWord, std::initializer_list<int> bits,
               const std::function<void(PadContext&)>& more = {}) {
  // Fields not set here or by `more` keep PadContext's defaults.
  PadContext pad;
  pad.x = kX;
  pad.y = kY;
  // LayerWordBits turns the hex layer word into the pad's layer bits; as the case names use them,
  // "80000000" is a top-only pad, "8000" a bottom-only pad and "80008000" a through pad.
  pad.layerBits = LayerWordBits(layerWord);
  for (int bit : bits) pad.flags.set(static_cast<std::size_t>(bit));
  pad.flags.set(kInnerPresentBit);
  // The callback runs last, so it can set sizes and also change the flags set above.
  if (more) more(pad);
  return pad;
}

// One DrawPad scenario; calls is the exact sequence the recording canvas must hold afterwards,
// order included.
struct PadCase {
  const char* name;
  const char* padCode;
  // Hex mask string given to MaskBit as it stands, naming the layer being plotted.
  const char* layerMask;
  PadContext pad;
  // When true, Draw turns PlotOptions::metalMaskCheck off, which removes the check crosses of the
  // metal mask codes.
  bool metalCheckOff;
  Calls calls;
};

// Lets gtest print a failing parameter as its case name instead of a byte dump of the struct.
void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

Calls Draw(const PadCase& c) {
  RecordingCanvas canvas;
  PlotOptions settings;
  // Most cases pass false here, keeping the check crosses on.
  settings.metalMaskCheck = !(c.metalCheckOff);
  const NetColourNumbers nets;
  PlotEnv env{canvas, settings, nets};
  // Net number 0; the net colour path is exercised separately by PadNetColourTest with net 1.
  DrawPad(c.pad, MaskBit(c.layerMask), c.padCode, 0, env);
  return canvas.calls;
}

class DrawPadTest : public ::testing::TestWithParam<PadCase> {};

// The whole call list must match, so an extra colour change or a reordered edge fails a case as
// surely as a wrong size.
TEST_P(DrawPadTest, DrawsWhatThePadLooksLikeOnTheLayer) {
  EXPECT_EQ(Draw(GetParam()), GetParam().calls);
}

// Expected output for pads that the code and mask leave undrawn: not even a colour call.
const Calls kNothing{};
// Check cross for the top pad of CrossSizes: two width-100 diagonals through the 301 × 200 box,
// half sides 5·301 = 1505 and 5·200 = 1000, each preceded by its own red colour call and the pair
// followed by a return to black.
const Calls kTopCross{"Colour(1 0 0)", "DrawLine(100, 98495, 49000, 101505, 51000)",
                      "Colour(1 0 0)", "DrawLine(100, 98495, 51000, 101505, 49000)", "Colour(0 0 0)"};
// The same for the 400 × 800 bottom pad: half sides 2000 and 4000.
const Calls kBottomCross{"Colour(1 0 0)", "DrawLine(100, 98000, 46000, 102000, 54000)",
                         "Colour(1 0 0)", "DrawLine(100, 98000, 54000, 102000, 46000)", "Colour(0 0 0)"};

// Top pad 301 × 200 and bottom pad 400 × 800, for the check crosses (5·s, not rounded).
void CrossSizes(PadContext& p) {
  p.topW = 301;
  p.topH = 200;
  p.botW = 400;
  p.botH = 800;
}

// Round lands of width d below 500 are stroked with width d at radius 10·RoundDown((d − 10)/2), so
// 499 gives 2440; from 500 the width is 0 and the radius 10·RoundDown((d − 40)/2), so 500 gives
// 2300 and 600 gives 2800. Rectangles are four width-0 edges in the order top, bottom, left,
// right, with half sides 10·RoundDown((s − 20)/2).
INSTANTIATE_TEST_SUITE_P(
    Lands, DrawPadTest,
    ::testing::Values(
        PadCase{"RoundLandBelow500IsStrokedWithItsSize",
                "1",
                "80000000",
                Pad("80000000", {kTopPresentBit}, [](PadContext& p) { p.topW = 499; }),
                false,
                {"DrawCircle(499, 100000, 50000, 2440)"}},
        PadCase{"RoundLandOf500TakesTheDefaultWidth",
                "1",
                "80000000",
                Pad("80000000", {kTopPresentBit}, [](PadContext& p) { p.topW = 500; }),
                false,
                {"DrawCircle(0, 100000, 50000, 2300)"}},
        PadCase{"OddLandSizeIsTruncated",
                "1",
                "80000000",
                Pad("80000000", {kTopPresentBit}, [](PadContext& p) { p.topW = 301; }),
                false,
                {"DrawCircle(301, 100000, 50000, 1450)"}},
        PadCase{"RectangularTopLand",
                "1",
                "80000000",
                Pad("80000000", {kTopRectBit, kTopPresentBit},
                    [](PadContext& p) {
                      // Half sides 10·RoundDown(980/2) = 4900 and 10·RoundDown(580/2) = 2900,
                      // giving x 95100..104900 and y 47100..52900.
                      p.topW = 1000;
                      p.topH = 600;
                    }),
                false,
                {"DrawLine(0, 95100, 52900, 104900, 52900)",
                 "DrawLine(0, 95100, 47100, 104900, 47100)",
                 "DrawLine(0, 95100, 52900, 95100, 47100)",
                 "DrawLine(0, 104900, 52900, 104900, 47100)"}},
        PadCase{"TopLandOfAPadNotOnTop1", "1", "80000000",
                Pad("8000", {kTopPresentBit}, [](PadContext& p) { p.topW = 600; }), false,
                kNothing},
        PadCase{"TopLandNotPresent", "1", "80000000",
                Pad("80008000", {kBotPresentBit}, [](PadContext& p) { p.topW = 600; }), false,
                kNothing},
        PadCase{"RoundBottomLand",
                "2",
                "8000",
                Pad("80008000", {kBotPresentBit}, [](PadContext& p) { p.botW = 800; }),
                false,
                {"DrawCircle(0, 100000, 50000, 3800)"}},
        PadCase{"RectangularBottomLandWithOddSides",
                "2",
                "8000",
                Pad("8000", {kBotRectBit, kBotPresentBit},
                    [](PadContext& p) {
                      p.botW = 421;
                      p.botH = 1023;
                    }),
                false,
                // 421 − 20 = 401 → 10·RoundDown(200.5) = 2000; 1023 − 20 = 1003 → 5010
                {"DrawLine(0, 98000, 55010, 102000, 55010)",
                 "DrawLine(0, 98000, 44990, 102000, 44990)",
                 "DrawLine(0, 98000, 55010, 98000, 44990)",
                 "DrawLine(0, 102000, 55010, 102000, 44990)"}},
        PadCase{"BottomLandOfATopOnlyPad", "2", "8000",
                Pad("80000000", {kBotPresentBit}, [](PadContext& p) { p.botW = 800; }), false,
                kNothing},
        PadCase{"InnerLandIsDrawnWhateverField21Says",
                "7",
                "40000000",
                Pad("c0008000", {}, [](PadContext& p) { p.innerSize = 600; }),
                false,
                {"DrawCircle(0, 100000, 50000, 2800)"}},
        PadCase{"SquareInnerLand",
                "7",
                "40000000",
                Pad("40000000", {kInnerSquareBit}, [](PadContext& p) { p.innerSize = 600; }),
                false,
                {"DrawLine(0, 97100, 52900, 102900, 52900)",
                 "DrawLine(0, 97100, 47100, 102900, 47100)",
                 "DrawLine(0, 97100, 52900, 97100, 47100)",
                 "DrawLine(0, 102900, 52900, 102900, 47100)"}},
        PadCase{"InnerLandOfAPadNotOnTheLayer", "7", "40000000",
                Pad("80008000", {}, [](PadContext& p) { p.innerSize = 600; }), false, kNothing}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Solder resist openings use the land formulas on the resist sizes and appear from their presence
// bits even with layer word "0"; 1200 gives radius 10·RoundDown(1160/2) = 5800, and 450, below
// 500, is stroked at 10·RoundDown(440/2) = 2200.
INSTANTIATE_TEST_SUITE_P(
    ResistOpenings, DrawPadTest,
    ::testing::Values(
        PadCase{"TopOpeningFromItsPresenceBitAlone",
                "3",
                "20000000",
                Pad("0", {kTopResistPresentBit}, [](PadContext& p) { p.topResistW = 1200; }),
                false,
                {"DrawCircle(0, 100000, 50000, 5800)"}},
        PadCase{"RectangularTopOpening",
                "3",
                "20000000",
                Pad("0", {kTopResistRectBit, kTopResistPresentBit},
                    [](PadContext& p) {
                      // Half sides 10·RoundDown(1180/2) = 5900 and 10·RoundDown(680/2) = 3400.
                      p.topResistW = 1200;
                      p.topResistH = 700;
                    }),
                false,
                {"DrawLine(0, 94100, 53400, 105900, 53400)",
                 "DrawLine(0, 94100, 46600, 105900, 46600)",
                 "DrawLine(0, 94100, 53400, 94100, 46600)",
                 "DrawLine(0, 105900, 53400, 105900, 46600)"}},
        PadCase{"TopOpeningNotPresent", "3", "20000000",
                Pad("80000000", {kTopPresentBit, kBotResistPresentBit},
                    [](PadContext& p) { p.topResistW = 1200; }),
                false, kNothing},
        PadCase{"BottomOpeningFromItsPresenceBitAlone",
                "4",
                "2000",
                Pad("0", {kBotResistPresentBit}, [](PadContext& p) { p.botResistW = 450; }),
                false,
                {"DrawCircle(450, 100000, 50000, 2200)"}},
        PadCase{"RectangularBottomOpening",
                "4",
                "2000",
                Pad("8000", {kBotResistRectBit, kBotResistPresentBit},
                    [](PadContext& p) {
                      // Half sides 3000 and 2000, from (620 − 20)/2 and (420 − 20)/2.
                      p.botResistW = 620;
                      p.botResistH = 420;
                    }),
                false,
                {"DrawLine(0, 97000, 52000, 103000, 52000)",
                 "DrawLine(0, 97000, 48000, 103000, 48000)",
                 "DrawLine(0, 97000, 52000, 97000, 48000)",
                 "DrawLine(0, 103000, 52000, 103000, 48000)"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// On the plane code, surface pads draw nothing, while a through pad without the plane's bit in its
// layer word gets a width-0 clearance circle sized from its hole and clearance.
INSTANTIATE_TEST_SUITE_P(
    Planes, DrawPadTest,
    ::testing::Values(PadCase{"TopSurfacePadDrawsNothing", "8", "20000",
                              Pad("80020000", {kTopPresentBit},
                                  [](PadContext& p) { p.hole = 300; }),
                              false, kNothing},
                      PadCase{"BottomSurfacePadDrawsNothing", "8", "2",
                              Pad("8002", {kBotPresentBit}, [](PadContext& p) { p.hole = 300; }),
                              false, kNothing},
                      PadCase{"ThroughPadWithoutThePlaneBitGetsTheClearanceRing",
                              "8",
                              "20000",
                              Pad("80008000", {},
                                  [](PadContext& p) {
                                    // The expected radius 3500 is 10 × 350, so the fractions of
                                    // 300.7 and 400.9 do not move it to the next step of 10.
                                    p.hole = 300.7;
                                    p.planeClearance = 400.9;
                                  }),
                              false,
                              {"DrawCircle(0, 100000, 50000, 3500)"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Metal mask codes 5 (top) and 6 (bottom): a set metal flag draws that side's land by the land
// formulas when the side's presence bit is set; a surface pad on that side alone with no positive
// hole gets the red check cross, unless metalCheckOff is set.
INSTANTIATE_TEST_SUITE_P(
    MetalMasks, DrawPadTest,
    ::testing::Values(PadCase{"TopOpeningDrawsTheTopLandWhateverTheLayerWord",
                              "5",
                              "200000",
                              Pad("8000", {kTopPresentBit},
                                  [](PadContext& p) {
                                    // The layer word "8000" is bottom-only, yet the top flag and
                                    // top presence bit alone draw the 600 land at radius 2800.
                                    p.topMetalFlag = 1;
                                    p.topW = 600;
                                  }),
                              false,
                              {"DrawCircle(0, 100000, 50000, 2800)"}},
                      PadCase{"TopOpeningWithoutTopLand", "5", "200000",
                              Pad("80000000", {kBotPresentBit},
                                  [](PadContext& p) {
                                    // Flag set on a top-only pad that carries only the bottom
                                    // presence bit: nothing is drawn.
                                    p.topMetalFlag = 1;
                                    p.topW = 600;
                                  }),
                              false, kNothing},
                      PadCase{"BottomFlagDoesNotOpenTheTopMask", "5", "200000",
                              Pad("80000000", {kTopPresentBit},
                                  [](PadContext& p) {
                                    // A bottom flag on code 5 does not open the top mask, and the
                                    // hole of 300 keeps the cross away.
                                    p.bottomMetalFlag = 1;
                                    p.hole = 300;
                                  }),
                              false, kNothing},
                      PadCase{"TopOnlySurfacePadWithoutOpeningGetsTheCross", "5", "200000",
                              Pad("80000000", {kTopPresentBit}, CrossSizes), false, kTopCross},
                      PadCase{"NegativeHoleCountsAsNone", "5", "200000",
                              Pad("80000000", {kTopPresentBit},
                                  [](PadContext& p) {
                                    CrossSizes(p);
                                    // A hole of −5 is treated like no hole, so the cross is still
                                    // drawn.
                                    p.hole = -5;
                                  }),
                              false, kTopCross},
                      PadCase{"CrossOffRemovesTheTopCross", "5", "200000",
                              Pad("80000000", {kTopPresentBit}, CrossSizes), true, kNothing},
                      PadCase{"TopPadWithAHoleGetsNoCross", "5", "200000",
                              Pad("80000000", {kTopPresentBit},
                                  [](PadContext& p) {
                                    // A positive hole suppresses the cross.
                                    CrossSizes(p);
                                    p.hole = 300;
                                  }),
                              false, kNothing},
                      PadCase{"ThroughPadNeverGetsTheTopCross", "5", "200000",
                              Pad("80008000", {kTopPresentBit}, CrossSizes), false, kNothing},
                      PadCase{"BottomOnlyPadGetsNoTopCross", "5", "200000",
                              Pad("8000", {kBotPresentBit}, CrossSizes), false, kNothing},
                      PadCase{"BottomOpeningDrawsTheBottomLand",
                              "6",
                              "20",
                              Pad("80008000", {kBotRectBit, kBotPresentBit},
                                  [](PadContext& p) {
                                    // The 420 × 220 rectangle gives half sides 10·RoundDown(400/2)
                                    // = 2000 and 10·RoundDown(200/2) = 1000.
                                    p.bottomMetalFlag = 1;
                                    p.botW = 420;
                                    p.botH = 220;
                                  }),
                              false,
                              {"DrawLine(0, 98000, 51000, 102000, 51000)",
                               "DrawLine(0, 98000, 49000, 102000, 49000)",
                               "DrawLine(0, 98000, 51000, 98000, 49000)",
                               "DrawLine(0, 102000, 51000, 102000, 49000)"}},
                      PadCase{"BottomOnlySurfacePadWithoutOpeningGetsTheCross", "6", "20",
                              Pad("8000", {kBotPresentBit}, CrossSizes), false, kBottomCross},
                      PadCase{"CrossOffRemovesTheBottomCross", "6", "20",
                              Pad("8000", {kBotPresentBit}, CrossSizes), true, kNothing},
                      PadCase{"ThroughPadNeverGetsTheBottomCross", "6", "20",
                              Pad("80008000", {kBotPresentBit}, CrossSizes), false, kNothing},
                      PadCase{"TopOnlyPadGetsNoBottomCross", "6", "20",
                              Pad("80000000", {kTopPresentBit}, CrossSizes), false, kNothing}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Codes 0 and 9 draw nothing even for a pad on every layer with many flag bits and cross sizes
// set.
INSTANTIATE_TEST_SUITE_P(
    OtherLayers, DrawPadTest,
    ::testing::Values(PadCase{"AuxiliaryLayer", "0", "80000000",
                              Pad("ffffffff", {0, 1, 4, 5, 6, 8, 9, 12, 13}, CrossSizes), false,
                              kNothing},
                      PadCase{"UnknownLayer", "9", "80000000",
                              Pad("ffffffff", {0, 1, 4, 5, 6, 8, 9, 12, 13}, CrossSizes), false,
                              kNothing}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Net colours: index 2 for net 1, "1 0 0 RG".
class PadNetColourTest : public ::testing::Test {
 protected:
  Calls Draw(const PadContext& pad, const char* padCode, const char* layerMask) {
    PlotEnv env{canvas, settings, nets};
    // Unlike the parameterised Draw, this passes net 1, which the fixture's NetColourNumbers map
    // to a colour.
    DrawPad(pad, MaskBit(layerMask), padCode, 1, env);
    return canvas.calls;
  }

  RecordingCanvas canvas;
  // An immediately invoked lambda lets the member initialiser switch net colouring on.
  PlotOptions settings = [] {
    PlotOptions s;
    s.colouring = Colouring::NetColours;
    return s;
  }();
  NetColourNumbers nets{-1, 2};
};

// The net colour call must come before the land, so the circle is drawn in it.
TEST_F(PadNetColourTest, ComesBeforeTheLand) {
  EXPECT_EQ(
      Draw(Pad("80000000", {kTopPresentBit}, [](PadContext& p) { p.topW = 600; }), "1", "80000000"),
      (Calls{"Colour(1 0 0)", "DrawCircle(0, 100000, 50000, 2800)"}));
}

TEST_F(PadNetColourTest, IsAppliedEvenWhenNoLandFollows) {
  // On the top metal mask code a set top flag is enough for the colour, though no presence bit
  // asks for a land.
  EXPECT_EQ(Draw(Pad("80000000", {}, [](PadContext& p) { p.topMetalFlag = 1; }), "5", "200000"),
            Calls{"Colour(1 0 0)"});
  // A top-only pad with no presence bits on code 1 still gets the colour and nothing else.
  EXPECT_EQ(Draw(Pad("80000000", {}), "1", "80000000"), Calls{"Colour(1 0 0)"});
}

TEST_F(PadNetColourTest, IsNotAppliedOffTheLayer) {
  // A bottom-only pad on the top land code emits not even the colour.
  EXPECT_EQ(Draw(Pad("8000", {kTopPresentBit}), "1", "80000000"), kNothing);
  // A top-only pad on the plane code is off the plane as well.
  EXPECT_EQ(Draw(Pad("80000000", {}), "8", "20000"), kNothing);
}

TEST_F(PadNetColourTest, CheckCrossIsRedAndLeavesBlackCurrent) {
  // With net colouring on, the cross is still red with no net colour call ahead of it.
  EXPECT_EQ(Draw(Pad("80000000", {kTopPresentBit}, CrossSizes), "5", "200000"), kTopCross);
  // The cross's final Colour(0 0 0) is what leaves black current.
  EXPECT_EQ(canvas.CurrentColour(), kBlackColour);
}

TEST_F(PadNetColourTest, ComesBeforeTheClearanceRing) {
  // A through pad with hole 300 on the plane of mask "2": the colour first, then the clearance
  // ring of radius 1500.
  EXPECT_EQ(Draw(Pad("80008000", {}, [](PadContext& p) { p.hole = 300; }), "8", "2"),
            (Calls{"Colour(1 0 0)", "DrawCircle(0, 100000, 50000, 1500)"}));
}

// One recorded DrawLine: width, two end points, colour.
struct Line {
  double width, x1, y1, x2, y2;
};

// Reads each recorded call back as a DrawLine; any other call, such as a colour change, fails the
// test, so this suits only DrawArc and DrawThermal, which should emit nothing but lines.
std::vector<Line> Lines(const Calls& calls) {
  std::vector<Line> lines;
  for (const std::string& call : calls) {
    Line l{};
    if (std::sscanf(call.c_str(), "DrawLine(%lf, %lf, %lf, %lf, %lf)", &l.width, &l.x1, &l.y1,
                    &l.x2, &l.y2) == 5) {
      lines.push_back(l);
    } else {
      ADD_FAILURE() << "not a line: " << call;
    }
  }
  return lines;
}

// Uses 3.14159 rather than full-precision pi; the 1e-6 tolerances in the arc checks rest on this
// value.
double Rad(double deg) { return deg / 180 * 3.14159; }

// One radius class: a thermal diameter and the number of segments DrawArc must use for a 60° arc.
struct ArcCase {
  double dia;
  std::size_t segments;
};

// "Diameter600": the diameter names the case.
void PrintTo(const ArcCase& row, std::ostream* out) { *out << "Diameter" << row.dia; }

class ThermalArcTest : public ::testing::TestWithParam<ArcCase> {};

// A 60° arc gets 10, 5, 6, 8, 10 or 20 segments by the radius class of 5·dia.
TEST_P(ThermalArcTest, SegmentsByRadiusClassChainFromStartToEnd) {
  RecordingCanvas canvas;
  // Arc from 15° to 75° around the pad centre.
  DrawArc(canvas, GetParam().dia, kX, kY, 15, 75);
  const std::vector<Line> lines = Lines(canvas.calls);
  ASSERT_EQ(lines.size(), GetParam().segments);
  // The arc's radius is 5·dia: 600 gives 3000, 8001 gives 40005.
  const double r = 5 * GetParam().dia;
  EXPECT_NEAR(lines.front().x1, kX + r * std::cos(Rad(15)), 1e-6);
  EXPECT_NEAR(lines.front().y1, kY + r * std::sin(Rad(15)), 1e-6);
  EXPECT_NEAR(lines.back().x2, kX + r * std::cos(Rad(75)), 1e-6);
  EXPECT_NEAR(lines.back().y2, kY + r * std::sin(Rad(75)), 1e-6);
  // Every segment is 1000 wide and ends on the circle, and each starts exactly where the previous
  // one ended, so the arc has no gaps.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].width, 1000);
    EXPECT_NEAR(std::hypot(lines[i].x2 - kX, lines[i].y2 - kY), r, 1e-6);
    if (i > 0) {
      EXPECT_EQ(lines[i].x1, lines[i - 1].x2);
      EXPECT_EQ(lines[i].y1, lines[i - 1].y2);
    }
  }
}

// Pairs straddle each boundary: 600 against 601, 2000 against 2001 and 8000 against 8001 show the
// class changes just above those diameters, while 4000 and 6000 pin the middle classes.
INSTANTIATE_TEST_SUITE_P(RadiusClasses, ThermalArcTest,
                         ::testing::Values(ArcCase{600, 10}, ArcCase{601, 5}, ArcCase{2000, 5},
                                           ArcCase{2001, 6}, ArcCase{4000, 6}, ArcCase{6000, 8},
                                           ArcCase{8000, 10}, ArcCase{8001, 20}),
                         ::testing::PrintToStringParamName());

// With inner 600 and outer 2000, so radii 3000 and 10000, the four inner arcs come first, then the
// four outer ones, each spanning 60° from 15, 105, 195 and 285, which leaves 30° gaps centred on
// the axes, e.g. 75° to 105° around 90°.
TEST(ThermalTest, InnerThenOuterCircleInFourArcsWithGapsOnTheAxes) {
  RecordingCanvas canvas;
  DrawThermal(canvas, kX, kY, 600, 2000);  // 10 segments per inner arc, 5 per outer arc
  const std::vector<Line> lines = Lines(canvas.calls);
  ASSERT_EQ(lines.size(), 4u * 10 + 4u * 5);
  const double starts[] = {15, 105, 195, 285};
  for (int arc = 0; arc < 8; ++arc) {
    const bool inner = arc < 4;
    // Index of the arc's first line: inner arcs take 10 lines each from 0, outer arcs 5 each from
    // 40, so arc 5 starts at 45.
    const std::size_t first =
        inner ? static_cast<std::size_t>(arc) * 10 : 40 + static_cast<std::size_t>(arc - 4) * 5;
    const double r = inner ? 3000 : 10000;
    const double a0 = starts[arc % 4];
    EXPECT_NEAR(lines[first].x1, kX + r * std::cos(Rad(a0)), 1e-6) << arc;
    EXPECT_NEAR(lines[first].y1, kY + r * std::sin(Rad(a0)), 1e-6) << arc;
    // The arc's last line is 9 or 4 past its first.
    const std::size_t last = first + (inner ? 9 : 4);
    EXPECT_NEAR(lines[last].x2, kX + r * std::cos(Rad(a0 + 60)), 1e-6) << arc;
    EXPECT_NEAR(lines[last].y2, kY + r * std::sin(Rad(a0 + 60)), 1e-6) << arc;
  }
}

// A through pad whose layer word carries the plane bit of mask "20000", on code 8: only the
// thermal, with no clearance ring and no colour call, so its calls equal a standalone DrawThermal
// of the same sizes.
TEST(ThermalTest, ThroughPadOnItsPlaneGetsOnlyTheThermal) {
  RecordingCanvas canvas;
  PlotOptions settings;
  const NetColourNumbers nets;
  PlotEnv env{canvas, settings, nets};
  const PadContext pad = Pad("80028000", {}, [](PadContext& p) {
    p.hole = 300;
    p.planeClearance = 400;
    p.thermalInner = 600;
    p.thermalOuter = 2000;
  });
  DrawPad(pad, MaskBit("20000"), "8", 0, env);
  RecordingCanvas thermal;
  DrawThermal(thermal, kX, kY, 600, 2000);
  EXPECT_EQ(canvas.calls, thermal.calls);
  // 60 = 4 × 10 + 4 × 5 lines, which also rules out both lists being empty.
  EXPECT_EQ(canvas.calls.size(), 60u);
}

}  // namespace
}  // namespace laytint
