/*
 * Runs PlotLayerPass end to end and records every canvas call it makes as a text string. Each test
 * writes a design file to a scratch directory and reads it back through LineReader. The fixture
 * holds the options, net colour table and last result that tests set or read around each Plot or
 * PlotFile call, and it counts progress reports. Tests compare either the exact call list or a
 * compressed Shape of it. Together they pin which records are drawn, how line, arc, rectangle,
 * hole and pad records turn into calls, where colours are written and what the pass returns.
 */
#include "plot/plot_layer_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/recording_canvas.h"
#include "support/scratch_dir.h"

namespace laytint {
namespace {

using testing::RecordingCanvas;
using testing::ScratchDir;
using Calls = std::vector<std::string>;

// One pass over a design file written to disk, recording what it draws.
class LayerPass : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each TEST_F, so changes to settings never reach another test,
  // though they do carry from one table row to the next inside a test.
  LayerPass() { settings.display = Display::Outline; }  // outline display unless a test asks for solid

  // Returns the calls in drawing order and leaves result, progressCalls and fileSize for the test
  // to read; progressCalls is not reset here, so a test that counts reports zeroes it before each
  // run.
  Calls PlotFile(std::string_view layer, std::string_view text) {
    // A new file each time: rewriting one file makes the file system flush it on close.
    const std::string path = dir_.Write("board" + std::to_string(++files_) + ".ORV", text);
    LineReader reader(path);
    RecordingCanvas canvas;
    PlotEnv env{canvas, settings, nets};
    // Besides counting reports, the callback checks on each one that done never exceeds total, and
    // keeps the last total.
    result = PlotLayerPass(layer, reader, env, [this](std::uint64_t done, std::uint64_t total) {
      ++progressCalls;
      EXPECT_LE(done, total);
      fileSize = total;
    });
    return canvas.calls;
  }

  // The records between a header, "#DATA" and "#RATS", with CR LF line ends.
  Calls Plot(std::string_view layer, const std::vector<std::string>& records) {
    // An empty record list still gives a header and both markers, so the pass runs fully and fills
    // result.
    std::string text = "ORVAL DESIGN\r\n#DATA\r\n";
    for (const std::string& r : records) text += r + "\r\n";
    text += "#RATS\r\n";
    return PlotFile(layer, text);
  }

  PlotOptions settings;
  NetColourNumbers nets;
  LayerPassResult result;
  int progressCalls = 0;
  // Stays 0 unless the pass made at least one progress report.
  std::uint64_t fileSize = 0;

 private:
  ScratchDir dir_;
  // Incremented before each write, giving board1.ORV, board2.ORV and so on.
  int files_ = 0;
};

// "DrawLine(500, 1, 2, 3, 4)" -> "DrawLine(500"; runs of equal heads counted:
// "DrawLine(500 x3, DrawCircle(0 x2".
std::string Shape(const Calls& calls) {
  std::string shape;
  std::string last;
  int run = 0;
  // Does nothing while run is 0, so an empty call list yields an empty string.
  auto flush = [&] {
    if (run == 0) return;
    if (!shape.empty()) shape += ", ";
    shape += last + " x" + std::to_string(run);
  };
  for (const std::string& call : calls) {
    // Cuts at the first comma, so "DrawCircle(0, 7000, 10000, 500)" groups as "DrawCircle(0"; a
    // call with no comma is kept whole.
    const std::string head = call.substr(0, call.find(','));
    // Only neighbouring equal heads merge: A, B, A gives three runs of 1, not A x2.
    if (head != last) {
      flush();
      last = head;
      run = 0;
    }
    ++run;
  }
  flush();
  return shape;
}

TEST_F(LayerPass, EndsAreOrderedByTextNotByValue) {
  // "900" sorts after "1000", so the ends are exchanged; "1000" before "2000" keeps them.
  EXPECT_EQ(Plot("TOP1", {"LINE 1 0 0 0 80000000 400 0 900 0 1000 0"}),
            (Calls{"DrawLine(0, 1000, 199, 900, 199)", "DrawLine(0, 1000, -199, 900, -199)",
                   "DrawCircle(0, 1000, 0, 200)", "DrawCircle(0, 900, 0, 200)"}));
  // In text order the lower edge at -199 comes first; in the exchanged case above the upper edge
  // at 199 led.
  EXPECT_EQ(
      Plot("TOP1", {"LINE 1 0 0 0 80000000 400 0 1000 0 2000 0"}),
      (Calls{"DrawLine(0, 1000, -199, 2000, -199)", "DrawLine(0, 1000, 199, 2000, 199)",
             "DrawCircle(0, 1000, 0, 200)", "DrawCircle(0, 2000, 0, 200)"}));
}

// One row of the line-record table: display mode, single-line width setting, record text and the
// exact calls expected.
struct LineCase {
  const char* what;
  bool solid;
  double singleLineWidth;  // TextBox1, mm
  const char* record;
  Calls calls;
};

// Rows trace the thresholds: width 1 draws a centre line of width 1 and widths up to 100 a
// zero-width line. Above 100 comes an outline of two edges and two end circles, unless the
// single-line setting covers the width, as 0.2 mm covers 2000 but not 2001. Edges sit one unit
// inside the end circles: width 101 gives radius 50 and edges at ±49, and 2001 gives 1000 and
// ±999.
TEST_F(LayerPass, LineRecordsTakeTheFirstRowThatHolds) {
  // clang-format off
  const LineCase cases[] = {
      {"width 1 is a centre line", false, 0.0001, "LINE 1 0 0 0 80000000 1 0 0 0 1000 0",
       {"DrawLine(1, 0, 0, 1000, 0)"}},
      {"width 100 is a thin line", false, 0.0001, "LINE 1 0 0 0 80000000 100 0 0 0 1000 0",
       {"DrawLine(0, 0, 0, 1000, 0)"}},
      {"width 101 is an outline", false, 0.0001, "LINE 1 0 0 0 80000000 101 0 0 0 1000 0",
       {"DrawLine(0, 0, -49, 1000, -49)", "DrawLine(0, 0, 49, 1000, 49)",
        "DrawCircle(0, 0, 0, 50)", "DrawCircle(0, 1000, 0, 50)"}},
      {"single-line width 0.2 mm takes 2000", false, 0.2, "LINE 1 0 0 0 80000000 2000 0 0 0 1000 0",
       {"DrawLine(2000, 0, 0, 1000, 0)"}},
      {"single-line width 0.2 mm, 2001 is an outline", false, 0.2,
       "LINE 1 0 0 0 80000000 2001 0 0 0 1000 0",
       {"DrawLine(0, 0, -999, 1000, -999)", "DrawLine(0, 0, 999, 1000, 999)",
        "DrawCircle(0, 0, 0, 1000)", "DrawCircle(0, 1000, 0, 1000)"}},
      {"style 8/8 is one thin line", false, 0.0001, "LINE 1 8 8 0 80000000 5000 0 900 0 1000 0",
       {"DrawLine(0, 1000, 0, 900, 0)"}},
      {"style 8/0 is an outline", false, 0.0001, "LINE 1 8 0 0 80000000 400 0 0 0 1000 0",
       {"DrawLine(0, 0, -199, 1000, -199)", "DrawLine(0, 0, 199, 1000, 199)",
        "DrawCircle(0, 0, 0, 200)", "DrawCircle(0, 1000, 0, 200)"}},
      {"zero length, outline display: a circle", false, 0.0001,
       "LINE 1 0 0 0 80000000 400 0 500 500 500 500", {"DrawCircle(0, 500, 500, 200)"}},
      {"zero length, solid display: a dot", true, 0.0001,
       "LINE 1 0 0 0 80000000 400 0 500 500 500 500", {"DrawLine(400, 500, 500, 500, 500)"}},
      {"ends compared as numbers: 500 and 500.0 are one point", false, 0.0001,
       "LINE 1 0 0 0 80000000 401 0 500 500 500.0 500", {"DrawCircle(0, 500, 500, 200)"}},
      {"solid display keeps the ends as written", true, 0.0001,
       "LINE 1 0 0 0 80000000 400 0 900 0 1000 0", {"DrawLine(400, 900, 0, 1000, 0)"}},
  };
  // clang-format on
  for (const LineCase& c : cases) {
    // Both settings are set on every row because the previous row's values would otherwise remain.
    settings.display = (c.solid) ? Display::Solid : Display::Outline;
    settings.singleLineWidthMm = c.singleLineWidth;
    EXPECT_EQ(Plot("TOP1", {c.record}), c.calls) << c.what;
  }
}

// Like LineCase but with an expected Shape string, so only widths and piece counts are pinned.
struct ArcRowCase {
  const char* what;
  bool solid;
  double singleLineWidth;
  const char* record;
  const char* shape;
};

TEST_F(LayerPass, ArcRecordsTakeTheFirstRowThatHolds) {
  // Half circles of radius 3000 about (10000, 10000): 3 pieces; their outline of width 1001
  // runs on radii 3500 (15 pieces) and 2500 (3 pieces).
  // clang-format off
  const ArcRowCase cases[] = {
      {"width 800 is a thin arc", false, 0.0001,
       "ARC 1 0 0 0 80000000 800 0 13000 10000 10000 10000 7000 10000", "DrawLine(500 x3"},
      {"width 1000 is still a thin arc", false, 0.0001,
       "ARC 1 0 0 0 80000000 1000 0 13000 10000 10000 10000 7000 10000", "DrawLine(500 x3"},
      {"width 1001 is an outline", false, 0.0001,
       "ARC 1 0 0 0 80000000 1001 0 13000 10000 10000 10000 7000 10000",
       "DrawLine(500 x18, DrawCircle(0 x2"},
      {"solid display: pieces of the track's width", true, 0.0001,
       "ARC 1 0 0 0 80000000 1001 0 13000 10000 10000 10000 7000 10000", "DrawLine(1001 x3"},
      {"within the single-line width", false, 0.2,
       "ARC 1 0 0 0 80000000 1500 0 13000 10000 10000 10000 7000 10000", "DrawLine(1500 x3"},
      {"start on the centre, solid display: a circle", true, 0.0001,
       "ARC 1 0 0 0 80000000 801 0 10000 10000 10000.0 10000 7000 10000", "DrawCircle(0 x1"},
      {"start on the centre, outline display: a circle", false, 0.0001,
       "ARC 1 0 0 0 80000000 5000 0 10000 10000 10000 10000 7000 10000", "DrawCircle(0 x1"},
  };
  // clang-format on
  for (const ArcRowCase& c : cases) {
    settings.display = (c.solid) ? Display::Solid : Display::Outline;
    settings.singleLineWidthMm = c.singleLineWidth;
    // Shape hides coordinates; the exact calls for two rows are checked after the loop.
    EXPECT_EQ(Shape(Plot("TOP1", {c.record})), c.shape) << c.what;
  }
  // Width 801 in solid display with the start on the centre becomes one circle of radius 400 about
  // the centre.
  settings.display = Display::Solid;
  settings.singleLineWidthMm = 0.0001;
  EXPECT_EQ(Plot("TOP1", {"ARC 1 0 0 0 80000000 801 0 10000 10000 10000 10000 7000 10000"}),
            Calls{"DrawCircle(0, 10000, 10000, 400)"});
  settings.display = Display::Outline;
  const Calls outline =
      Plot("TOP1", {"ARC 1 0 0 0 80000000 1001 0 13000 10000 10000 10000 7000 10000"});
  // 15 + 3 edge pieces and two end circles make 20 calls. The circles of radius 500 (half of 1001,
  // rounded down) come last, at the arc's ends 7000 and 13000.
  ASSERT_EQ(outline.size(), 20u);
  EXPECT_EQ(outline[18], "DrawCircle(0, 7000, 10000, 500)");
  EXPECT_EQ(outline[19], "DrawCircle(0, 13000, 10000, 500)");
}

TEST_F(LayerPass, RectanglesAreFourEdgesOrFilled) {
  // Outline display draws the four edges in turn, starting and ending at the first corner.
  EXPECT_EQ(Plot("TOP1", {"SOP 1 0 0 0 80000000 0 0 0 0 1000 505"}),
            (Calls{"DrawLine(0, 0, 0, 1000, 0)", "DrawLine(0, 1000, 0, 1000, 505)",
                   "DrawLine(0, 1000, 505, 0, 505)", "DrawLine(0, 0, 505, 0, 0)"}));
  settings.display = Display::Solid;
  // Sizes in tens of units: the fill's half sides become 10 × RoundDown(100 / 2) = 500 and
  // 10 × RoundDown(50.5 / 2) = 250.
  EXPECT_EQ(Plot("TOP1", {"SOP 1 0 0 0 80000000 0 0 0 0 1000 505"}),
            Calls{"FillRectangle(500, 252.5, 100, 50.5)"});
  // The corners given in the other order produce the same fill.
  EXPECT_EQ(Plot("TOP1", {"SOP 1 0 0 0 80000000 0 0 1000 505 0 0"}),
            Calls{"FillRectangle(500, 252.5, 100, 50.5)"});
}

// In net colour mode a rectangle on another layer still writes its net's colour but draws nothing.
// A line on another layer writes no colour at all.
TEST_F(LayerPass, RatsColoursAreWrittenForRectanglesOfOtherLayersToo) {
  settings.colouring = Colouring::NetColours;
  settings.display = Display::Solid;
  nets = {-1, 2, 4};  // net 1 red, net 2 green
  const Calls calls = Plot("TOP1", {
                                       "SOP 1 0 0 1 40000000 0 0 0 0 1000 505",   // TOP2
                                       "LINE 1 0 0 1 40000000 400 0 0 0 1000 0",  // TOP2
                                       "SOP 1 0 0 2 80000000 0 0 0 0 1000 505",
                                       "LINE 1 0 0 2 80000000 400 0 0 0 1000 0",
                                       "LINE 1 0 0 0 80000000 400 0 0 0 1000 0",
                                   });
  // Red comes from the TOP2 rectangle alone; green is written once and then serves both net 2
  // shapes; the net 0 line is preceded by black.
  EXPECT_EQ(calls,
            (Calls{"Colour(1 0 0)", "Colour(0 1 0)",
                   "FillRectangle(500, 252.5, 100, 50.5)", "DrawLine(400, 0, 0, 1000, 0)",
                   "Colour(0 0 0)", "DrawLine(400, 0, 0, 1000, 0)"}));
}

TEST_F(LayerPass, LayerColourComesBackBeforeEveryRead) {
  settings.colouring = Colouring::LayerColours;  // TOP1: colour index 4, "0 1 0 RG"
  // A round hole record of code 124; kRoundHole below names its fields.
  const std::string hole = "SSS 0 0 124 2710 3e8 0 0 0 0 3e8 0 c8 7d0 0";
  const std::string line = "LINE 1 0 0 0 80000000 1 0 0 0 1000 0";
  // The hole mark sets black; the layer colour is written again before the next line is read.
  EXPECT_EQ(Plot("TOP1", {hole, line}),
            (Calls{"Colour(0 1 0)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)",
                   "Colour(0 1 0)", "DrawLine(1, 0, 0, 1000, 0)"}));
  // Also before the "#RATS" line is read, but not at the end of the file.
  EXPECT_EQ(
      Plot("TOP1", {hole}),
      (Calls{"Colour(0 1 0)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)", "Colour(0 1 0)"}));
  // Without a "#RATS" line the file ends right after the hole, so no layer colour follows.
  EXPECT_EQ(PlotFile("TOP1", "#DATA\r\n" + hole + "\r\n"),
            (Calls{"Colour(0 1 0)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)"}));
  // A black layer (index -2) writes nothing: black is current from the start.
  EXPECT_EQ(Plot("TOP13", {"LINE 1 0 0 0 80000 1 0 0 0 1000 0"}),
            Calls{"DrawLine(1, 0, 0, 1000, 0)"});
}

TEST_F(LayerPass, OnlyRecordsBetweenDataAndRatsAreDrawn) {
  const std::string line = "LINE 1 0 0 0 80000000 1 0 0 0 1000 0";
  const std::string hole = "SSS 0 0 124 2710 3e8 0 0 0 0 3e8 0 c8 7d0 0";
  const Calls one = {"DrawLine(1, 0, 0, 1000, 0)"};
  // Records before "#DATA" and after "#RATS" are ignored even when they would draw, leaving only
  // the middle line.
  EXPECT_EQ(PlotFile("TOP1", hole + "\r\n" + line + "\r\n#DATA\r\n" + line + "\r\n#RATS\r\n" +
                                 line + "\r\n" + hole + "\r\n"),
            one);
  // Lone LF line ends, "#DATA" and "#RATS" with more text after them, no "#RATS" at all.
  EXPECT_EQ(PlotFile("TOP1", "#DATA 2\n" + line + "\n#RATSB\n" + line + "\n"), one);
  // A last line with no line end is still read and drawn.
  EXPECT_EQ(PlotFile("TOP1", "#DATA\r\n" + line), one);
  // With no "#DATA" line nothing is ever drawn.
  EXPECT_EQ(PlotFile("TOP1", hole + "\r\n" + line + "\r\n"), Calls{});
  // An empty file draws nothing and the pass still returns normally.
  EXPECT_EQ(PlotFile("TOP1", ""), Calls{});
}

struct MembershipCase {
  const char* layer;
  const char* record;
  bool drawn;
};

// Rows pin which group fields each layer accepts, such as 1, 3 and 33 for TOP1 but not 16, and
// show that the mask must match as text: "8000" on BOT1 draws, while "08000" does not.
TEST_F(LayerPass, RecordsBelongByPrefixAndMaskText) {
  // clang-format off
  const MembershipCase cases[] = {
      {"TOP1", "LINE 1 0 0 0 80000000 1 0 0 0 1000 0", true},
      {"TOP1", "LINE 33 0 0 0 80000000 1 0 0 0 1000 0", true},
      {"TOP1", "LINE 3 0 0 0 80000000 1 0 0 0 1000 0", true},
      {"TOP2", "LINE 1 0 0 0 80000000 1 0 0 0 1000 0", false},
      {"TOP1", "LINE 16 0 0 0 80000000 1 0 0 0 1000 0", false},
      {"SILK1A", "LINE 16 0 0 0 80000000 1 0 0 0 1000 0", true},
      {"SILK1A", "LINE 48 0 0 0 80000000 1 0 0 0 1000 0", true},
      {"SILK1A", "LINE 18 0 0 0 80000000 1 0 0 0 1000 0", true},
      {"SILK1A", "LINE 1 0 0 0 80000000 1 0 0 0 1000 0", false},
      {"RATSB", "LINE 16 0 0 0 1 1 0 0 0 1000 0", true},
      // fields shifted by the second space
      {"TOP1", "LINE  1 0 0 0 80000000 1 0 0 0 1000 0", false},
      {"TOP1", "line 1 0 0 0 80000000 1 0 0 0 1000 0", false},
      // masks compare as text
      {"TOP1", "LINE 1 0 0 0 080000000 1 0 0 0 1000 0", false},
      {"TOP1", "LINE 1 0 0 0 c0000000 1 0 0 0 1000 0", false},
      {"BOT1", "LINE 1 0 0 0 08000 1 0 0 0 1000 0", false},
      {"BOT1", "LINE 1 0 0 0 8000 1 0 0 0 1000 0", true},
      // another prefix of the group anywhere in the line: the positions add up to more than 1
      {"TOP1", "LINE 1 0 0 0 80000000 1 0 0 0 1000 0 LINE 33", false},
      {"TOP1", "ARC 1 0 0 0 80000000 1 0 13000 10000 10000 10000 7000 10000 ARC 3 ", false},
      {"TOP1", "ARC 1 0 0 0 80000000 1 0 13000 10000 10000 10000 7000 10000", true},
      {"TOP1", "ARC 33 0 0 0 80000000 1 0 13000 10000 10000 10000 7000 10000", true},
      {"TOP1", "ARC 3 0 0 0 80000000 1 0 13000 10000 10000 10000 7000 10000", true},
      {"TOP1", "ARC 16 0 0 0 80000000 1 0 13000 10000 10000 10000 7000 10000", false},
      {"SILK1A", "ARC 48 0 0 0 80000000 1 0 13000 10000 10000 10000 7000 10000", true},
      {"TOP1", "SOP 1 0 0 0 80000000 0 0 0 0 1000 505", true},
      {"TOP1", "SOP 16 0 0 0 80000000 0 0 0 0 1000 505", false},
      {"SILK1A", "SOP 16 0 0 0 80000000 0 0 0 0 1000 505", true},
      {"SILK1A", "SOP 1 0 0 0 80000000 0 0 0 0 1000 505", false},
      // an unknown layer has TOP1's group and mask
      {"top1", "LINE 1 0 0 0 80000000 1 0 0 0 1000 0", true},
      {"TOP1", "TMP 0 ffff8000", false},
  };
  // clang-format on
  for (const MembershipCase& c : cases) {
    // A row counts as drawn when the pass makes any canvas call at all for it.
    EXPECT_EQ(!Plot(c.layer, {c.record}).empty(), c.drawn) << c.layer << ": " << c.record;
  }
}

TEST_F(LayerPass, ShortRecordsAreSkipped) {
  // clang-format off
  const MembershipCase cases[] = {
      {"TOP1", "LINE 1 0 0 0 80000000 1 0 0 0 1000", false},
      {"TOP1", "LINE 1 0 0 0 80000000 1 0 0 0 1000 ", true},  // an empty field 11 is a field
      {"TOP1", "ARC 1 0 0 0 80000000 1 0 13000 10000 10000 10000 7000", false},
      {"TOP1", "SOP 1 0 0 0 80000000 0 0 0 0 1000", false},
      {"TOP1", "SSS 0 0 124 2710 3e8 0 0 0 0 3e8 0 c8 7d0", false},
      {"TOP1", "SSS 0 0 124 2710 3e8 0 0 0 0 3e8 0 c8 7d0 0", true},
      {"TOP1", "VIA 0 0 0 0 0 0 0 400 400 0 0 0 0 0 0 0 0 0 0 0 256 0 0 0 0 0", false},
      {"TOP1", "VIA 0 0 0 0 0 0 0 400 400 0 0 0 0 0 0 0 0 0 0 0 256 0 0 0 0 0 80000000", true},
  };
  // clang-format on
  for (const MembershipCase& c : cases) {
    EXPECT_EQ(!Plot(c.layer, {c.record}).empty(), c.drawn) << c.layer << ": " << c.record;
  }
  // In rats colour mode a short rectangle record does not even set its net's colour.
  settings.colouring = Colouring::NetColours;
  // Net 1 has a colour index, so the empty result shows the field count is checked before any
  // colour is written.
  nets = {-1, 2};
  EXPECT_EQ(Plot("TOP1", {"SOP 1 0 0 1 40000000 0 0 0 0 1000"}), Calls{});
}

// One hole row: layer, display mode, record and the exact calls expected.
struct HoleCase {
  const char* what;
  const char* layer;
  bool solid;
  const char* record;
  Calls calls;
};

// X = 2710 (10000), Y = 3e8 (1000), D = 3e8 (1000), C = c8 (200), P = 7d0 (2000).
constexpr const char* kRoundHole = "SSS 0 0 124 2710 3e8 0 0 0 0 3e8 0 c8 7d0 0";
// Differs from kRoundHole in code 324, an offset of 7d0 (2000) in field 8 and "1" in field 14,
// which makes a slot from x 8000 to 12000.
constexpr const char* kSlot = "SSS 0 0 324 2710 3e8 0 0 7d0 0 3e8 0 c8 7d0 1";

TEST_F(LayerPass, HoleMarksFollowThePadCodeOfTheLayer) {
  // clang-format off
  const Calls bot1Slot = {
      "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)",      "DrawLine(0, 8000, 501, 12000, 501)",
      "DrawLine(0, 8000, 1499, 12000, 1499)", "DrawCircle(0, 8000, 1000, 500)",
      "DrawCircle(0, 12000, 1000, 500)",     "DrawCircle(0, 12000, 1000, 500)",
      "DrawCircle(0, 8000, 1000, 500)"};
  // REGISTA widens the mark by C: 1000 + 200 = 1200, drawn as a circle of radius 600 and a
  // zero-length line of width 1200 even in outline display. With C at -99 it is 901 wide, radius
  // 450.5. GND1 and VDD2 use P = 2000 instead (radius 1000), adding the line only in solid
  // display. The offset fffff830, read as -1999, reverses the slot to run from 11999 to 8001.
  const HoleCase cases[] = {
      {"round on TOP1", "TOP1", false, kRoundHole, {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)"}},
      {"round on an inner layer", "BOT5", true, kRoundHole,
       {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)"}},
      {"round on REGISTA", "REGISTA", false, kRoundHole,
       {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 600)",
        "DrawLine(1200, 10000, 1000, 10000, 1000)"}},
      {"resist clearance ffffff9c reads -99", "REGISTB", false,
       "SSS 0 0 124 2710 3e8 0 0 0 0 3e8 0 ffffff9c 7d0 0",
       {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 450.5)",
        "DrawLine(901, 10000, 1000, 10000, 1000)"}},
      {"round on GND1, outline display", "GND1", false, kRoundHole,
       {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 1000)"}},
      {"round on VDD2, solid display", "VDD2", true, kRoundHole,
       {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 1000)",
        "DrawLine(2000, 10000, 1000, 10000, 1000)"}},
      {"slot on BOT1: edges 499 off the centre line", "BOT1", false, kSlot, bot1Slot},
      {"slot on REGISTA", "REGISTA", false, kSlot,
       {"DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 600)",
        "DrawLine(1200, 8000, 1000, 12000, 1000)"}},
      {"slot on REGISTA, resist clearance ffffff9c", "REGISTA", false,
       "SSS 0 0 324 2710 3e8 0 0 7d0 0 3e8 0 ffffff9c 7d0 1",
       {"DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 450.5)",
        "DrawLine(901, 8000, 1000, 12000, 1000)"}},
      {"slot on GND1, outline display", "GND1", false, kSlot,
       {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 1000)"}},
      {"slot on GND1, solid display", "GND1", true, kSlot,
       {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 1000)",
        "DrawLine(2000, 8000, 1000, 12000, 1000)"}},
      {"negative offset fffff830 is -1999", "REGISTA", false,
       "SSS 0 0 22124 2710 3e8 0 0 fffff830 0 3e8 0 c8 7d0 1",
       {"DrawCircle(0, 10000, 1000, 500)", "Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 600)",
        "DrawLine(1200, 11999, 1000, 8001, 1000)"}},
      {"field 14 ending in 0 is round whatever the offsets", "BOT1", false,
       "SSS 0 0 324 2710 3e8 0 0 7d0 0 3e8 0 c8 7d0 10", {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)"}},
      {"no offsets is round whatever field 14", "BOT1", false,
       "SSS 0 0 324 2710 3e8 0 0 0 0 3e8 0 c8 7d0 1", {"Colour(0 0 0)", "DrawCircle(0, 10000, 1000, 500)"}},
      {"an empty field 14 has no last character 0", "BOT1", false,
       "SSS 0 0 324 2710 3e8 0 0 7d0 0 3e8 0 c8 7d0 ", bot1Slot},
      {"another hole code", "TOP1", false, "SSS 0 0 1240 2710 3e8 0 0 0 0 3e8 0 c8 7d0 0", {}},
      {"nothing on SILK1A", "SILK1A", true, kRoundHole, {}},
      {"nothing on METALUA", "METALUA", true, kSlot, {}},
      {"nothing on TOP13", "TOP13", true, kRoundHole, {}},
      {"nothing on an unknown layer", "top1", true, kRoundHole, {}},
  };
  // clang-format on
  for (const HoleCase& c : cases) {
    // Only the display mode varies here; the single-line width is left at its default.
    settings.display = (c.solid) ? Display::Solid : Display::Outline;
    EXPECT_EQ(Plot(c.layer, {c.record}), c.calls) << c.what;
  }
}

// A VIA record of 28 fields: centre (10000, 20000), TOP1 and BOT1 lands 400 and 600 round,
// field 21 and field 27 as given.
std::string Via(int field21, std::string_view layerWord) {
  // Fields 5 and 6 hold the centre and fields 8 to 11 the land sizes 400, 400, 600 and 600. Every
  // other field is 0, so only the named fields can change a result.
  return "VIA 0 0 0 0 10000 20000 0 400 400 600 600 0 0 0 0 0 0 0 0 0 " + std::to_string(field21) +
         " 0 0 0 0 0 " + std::string(layerWord);
}

TEST_F(LayerPass, PadsGetTheMetalFlagsOfTheLineBefore) {
  const Calls topLand = {"DrawCircle(400, 10000, 20000, 1950)"};
  const Calls bottomLand = {"DrawCircle(0, 10000, 20000, 2800)"};
  struct Case {
    const char* layer;
    const char* before;
    Calls calls;
  };
  // clang-format off
  const Case cases[] = {
      {"METALUA", "TMP 0 ffff8000", topLand},
      {"METALUA", "TMP 0 FFFF8000", topLand},  // the digit 8 counts in either case
      {"METALUA", "TMP 0 ffffc000", topLand},
      {"METALUA", "TMP 0 ffffC000", {}},
      {"METALUA", "TMP 0 8000", topLand},
      {"METALUA", "TMP 0 4000", {}},
      {"METALUA", "TMP 0 fff8000", {}},
      {"METALUA", "TMP 0", {}},
      {"METALLB", "TMP 0 4000", bottomLand},
      {"METALLB", "TMP 0 ffffc000", bottomLand},
      {"METALLB", "LINE 16 ffffe000 0 0 1", bottomLand},  // any line before counts
      {"METALLB", "TMP 0 ffff8000", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // 256 + 4096 sets flag bits 8 and 12; which land is drawn then depends only on the metal flags
    // read from the line before the VIA.
    EXPECT_EQ(Plot(c.layer, {c.before, Via(256 + 4096, "80008000")}), c.calls)
        << c.layer << " after " << c.before;
  }
  // The first record's line before is "#DATA": no flags.
  EXPECT_EQ(Plot("METALUA", {Via(256, "80008000")}), Calls{});
}

TEST_F(LayerPass, ReportsProgressEvery1001Records) {
  struct Case {
    int records;
    int reports;
  };
  // Reports come after each full 1001 records: 1000 give none, 1001 and 2001 give one, 2002 give
  // two.
  const Case cases[] = {{1000, 0}, {1001, 1}, {2001, 1}, {2002, 2}};
  for (const Case& c : cases) {
    progressCalls = 0;
    // "TMP 0 0" records draw nothing, so only the progress reports are observed.
    Plot("TOP1", std::vector<std::string>(static_cast<std::size_t>(c.records), "TMP 0 0"));
    EXPECT_EQ(progressCalls, c.reports) << c.records << " records";
  }
  // Only the last run's total is kept, and it is non-zero because that run reported.
  EXPECT_GT(fileSize, 0u);
}

TEST_F(LayerPass, ReturnsTheLayersGroupMaskAndPadCode) {
  struct Case {
    const char* layer;
    LayerPassResult expected;
  };
  // A trailing space makes the name unknown: it keeps TOP1's group and mask, as "top1" did above,
  // but gets pad code 9.
  const Case cases[] = {{"TOP1", {"1", "80000000", "1"}},
                        {"RATSB", {"16", "1", "0"}},
                        {"REGISTA", {"16", "20000000", "3"}},
                        {"TOP1 ", {"1", "80000000", "9"}}};
  for (const Case& c : cases) {
    // No records are needed: result is filled from the layer name even when nothing is drawn.
    Plot(c.layer, {});
    EXPECT_EQ(result.layerGroup, c.expected.layerGroup) << c.layer;
    EXPECT_EQ(result.layerMask, c.expected.layerMask) << c.layer;
    EXPECT_EQ(result.padCode, c.expected.padCode) << c.layer;
  }
}

}  // namespace
}  // namespace laytint
