/*
 * Tests the hole pass over a design file. PlotHoles draws VIA and PAD drills met after "#DATA" and
 * SSS holes met anywhere, with nothing read after "#RATS". PlotHolesByLayer keeps only the pad/via
 * holes whose layer word matches the first plotted layer, plus every SSS hole. Each test writes
 * its lines to a design file, runs the pass on a recording canvas and compares the recorded calls.
 * Solid display draws a hole as a zero-length line whose width is the diameter, and outline
 * display draws it as a circle of half that radius.
 */
#include "plot/plot_holes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "draw/plot_options.h"
#include "support/design_file.h"
#include "support/recording_canvas.h"

namespace laytint {
namespace {

using testing::DesignFile;
using testing::RecordingCanvas;
using Calls = std::vector<std::string>;
using Lines = std::vector<std::string>;

// A VIA or PAD record: centre in fields 5 and 6, drill in 18, layer word in 27; `fields`
// cuts it short.
std::string PadRecord(const char* kind, const char* x, const char* y, const char* hole,
                      const char* layerWord, std::size_t fields = 28) {
  // Field 0 is the kind, so `fields` counts it: with 18 fields the record stops just before the
  // drill, and with 19 it has the drill but no layer word.
  std::string line = kind;
  for (std::size_t i = 1; i < fields; ++i) {
    line += ' ';
    switch (i) {
      case 5:
        line += x;
        break;
      case 6:
        line += y;
        break;
      case 18:
        line += hole;
        break;
      case 27:
        line += layerWord;
        break;
      default:
        // Every field not placed above is filler: "1" in field 4 and "0" everywhere else.
        line += i == 4 ? "1" : "0";
        break;
    }
  }
  return line;
}

// An SSS hole at (2710, 4e20) hexadecimal = (10000, 20000), diameter 3e8 = 1000.
std::string SssRecord(const char* code, const char* dx, const char* dy, const char* shape) {
  // After "SSS" the code is field 3, the centre fields 4 and 5, the offsets fields 8 and 9, the
  // diameter field 10 and the shape the last, field 14; centre, offsets and diameter are
  // hexadecimal text.
  return std::string("SSS 0 0 ") + code + " 2710 4e20 0 0 " + dx + " " + dy + " 3e8 0 0 0 " + shape;
}

// Code 124 is one the pass draws, and zero offsets make it round: in outline display it is a
// circle of radius 500 at (10000, 20000).
const std::string kRoundSss = SssRecord("124", "0", "0", "0");

// The pad/via holes of the first plotted layer only, as a hole pass by layer takes them.
struct FirstLayer {
  const char* group;
  const char* mask;
};

// The hole pass over a design of `lines`: every hole, or with `firstLayer` only that layer's
// pad/via holes (and every SSS hole). The canvas starts with black current.
Calls RunHoles(const Lines& lines, Display display,
               const std::optional<FirstLayer>& firstLayer = std::nullopt,
               const ProgressFn& progress = {}) {
  DesignFile file(lines);
  LineReader design(file.Path());
  RecordingCanvas canvas;
  PlotOptions settings;
  settings.display = display;
  const NetColourNumbers nets;
  PlotEnv env{canvas, settings, nets};
  // With a first layer, the by-layer pass runs with that layer's group and mask text; without one,
  // the pass over every hole runs.
  if (firstLayer) {
    PlotHolesByLayer(design, env, firstLayer->group, firstLayer->mask, progress);
  } else {
    PlotHoles(design, env, progress);
  }
  return canvas.calls;
}

struct HoleCase {
  const char* name;
  Lines lines;
  Display display;
  Calls calls;
};

// Printing only the name makes gtest's messages name the case instead of dumping its fields.
void PrintTo(const HoleCase& c, std::ostream* os) { *os << c.name; }

class PlotHolesTest : public ::testing::TestWithParam<HoleCase> {};

TEST_P(PlotHolesTest, DrawsEveryHole) {
  EXPECT_EQ(RunHoles(GetParam().lines, GetParam().display), GetParam().calls);
}

// Solid display sets grey before the first hole and outline display sets black, so every case
// expects one of these as its first call.
const char* const kGrey = "Colour(0.5 0.5 0.5)";
const char* const kBlack = "Colour(0 0 0)";

// A drill of 301 gives a 3000-wide disc in solid display and a circle of radius 1500 in outline; a
// drill of 500 gives radius 2500. A drill that is zero, negative or not a number draws nothing,
// but the colour is still written. The offset fffffc18 is read as a signed 32-bit value (−1000),
// so the slot lies between x 9001 and 10999. In outline display it is two sides at y 19501 and
// 20499 and two end circles, each drawn twice. Lower case, a trailing S, a leading space or "sss"
// all miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotHolesTest,
    ::testing::Values(
        HoleCase{"ViaHoleIsADiscInSolidDisplay",
                 {"#DATA", PadRecord("VIA", "50000", "60000", "301", "80008000")},
                 Display::Solid,
                 {kGrey, "DrawLine(3000, 50000, 60000, 50000, 60000)"}},
        HoleCase{"ViaHoleIsACircleInOutlineDisplay",
                 {"#DATA", PadRecord("VIA", "50000", "60000", "301", "80008000")},
                 Display::Outline,
                 {kBlack, "DrawCircle(0, 50000, 60000, 1500)"}},
        HoleCase{"SurfacePadHoleIsDrawnWhateverItsLayers",
                 {"#DATA", PadRecord("PAD", "-7000", "3000", "500", "0")},
                 Display::Outline,
                 {kBlack, "DrawCircle(0, -7000, 3000, 2500)"}},
        HoleCase{"PadWithoutDrillDrawsNothing",
                 {"#DATA", PadRecord("PAD", "1", "2", "0", "80008000"),
                  PadRecord("PAD", "1", "2", "-5", "80008000"),
                  PadRecord("VIA", "1", "2", "abc", "80008000")},
                 Display::Solid,
                 {kGrey}},
        HoleCase{"ViaEndingBeforeItsDrillIsSkipped",
                 {"#DATA", PadRecord("VIA", "1", "2", "301", "", 18),
                  PadRecord("VIA", "5", "6", "301", "", 19)},
                 Display::Outline,
                 {kBlack, "DrawCircle(0, 5, 6, 1500)"}},
        HoleCase{"ViaBeforeDataIsNotDrawnButSssIs",
                 {PadRecord("VIA", "1", "2", "301", "80008000"), kRoundSss, "#DATA"},
                 Display::Outline,
                 {kBlack, "DrawCircle(0, 10000, 20000, 500)"}},
        HoleCase{"NothingAfterRats",
                 {"#DATA", "#RATS", PadRecord("VIA", "1", "2", "301", "80008000"), kRoundSss},
                 Display::Solid,
                 {kGrey}},
        HoleCase{"SssWithAnotherCodeIsSkipped",
                 {"#DATA", SssRecord("125", "0", "0", "0"), SssRecord("12", "0", "0", "0")},
                 Display::Solid,
                 {kGrey}},
        HoleCase{"RoundSssIsADiscInSolidDisplay",
                 {"#DATA", SssRecord("22124", "0", "0", "1")},
                 Display::Solid,
                 {kGrey, "DrawLine(1000, 10000, 20000, 10000, 20000)"}},
        HoleCase{"SlotOffsetAboveTheLimitIsNegative",
                 {"#DATA", SssRecord("324", "fffffc18", "0", "1")},
                 Display::Solid,
                 {kGrey, "DrawLine(1000, 10999, 20000, 9001, 20000)"}},
        HoleCase{"SlotOutlineAndItsTwoEndCircles",
                 {"#DATA", SssRecord("324", "fffffc18", "0", "1")},
                 Display::Outline,
                 {kBlack, "DrawLine(0, 9001, 19501, 10999, 19501)",
                  "DrawLine(0, 9001, 20499, 10999, 20499)", "DrawCircle(0, 9001, 20000, 500)",
                  "DrawCircle(0, 10999, 20000, 500)", "DrawCircle(1000, 9001, 20000, 500)",
                  "DrawCircle(1000, 10999, 20000, 500)"}},
        HoleCase{"ShapeEndingInZeroIsRoundWhateverTheOffsets",
                 {"#DATA", SssRecord("2324", "64", "c8", "10")},
                 Display::Outline,
                 {kBlack, "DrawCircle(0, 10000, 20000, 500)"}},
        HoleCase{"ZeroOffsetsAreRoundWhateverTheShape",
                 {"#DATA", SssRecord("2124", "0", "0", "3")},
                 Display::Outline,
                 {kBlack, "DrawCircle(0, 10000, 20000, 500)"}},
        HoleCase{"EmptyShapeFieldWithOffsetsIsASlot",
                 {"#DATA", SssRecord("124", "64", "0", "")},
                 Display::Solid,
                 {kGrey, "DrawLine(1000, 9900, 20000, 10100, 20000)"}},
        HoleCase{"ShortRecordsAreSkipped",
                 {"#DATA", PadRecord("VIA", "1", "2", "301", "80008000", 18),
                  PadRecord("VIA", "3", "4", "301", "80008000", 19),
                  kRoundSss.substr(0, kRoundSss.rfind(' '))},
                 Display::Outline,
                 {kBlack, "DrawCircle(0, 3, 4, 1500)"}},
        // Black is already current: the pass writes it all the same.
        HoleCase{"ColourIsWrittenEvenWhenAlreadyCurrent", {"#DATA"}, Display::Outline, {kBlack}},
        HoleCase{"KindsAreToldByTheirExactPrefix",
                 {"#DATA", PadRecord("via", "1", "2", "301", "80008000"),
                  PadRecord("VIAS", "1", "2", "301", "80008000"),
                  std::string(" ").append(PadRecord("PAD", "1", "2", "301", "80008000")),
                  std::string("sss").append(kRoundSss, 3)},
                 Display::Outline,
                 {kBlack}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ByLayerCase {
  const char* name;
  FirstLayer firstLayer;
  Display display;
  Calls calls;
};

void PrintTo(const ByLayerCase& c, std::ostream* os) { *os << c.name; }

class PlotHolesByLayerTest : public ::testing::TestWithParam<ByLayerCase> {};

// A through via at (1, 1), a top-only pad at (2, 2), a bottom-only pad at (3, 3), a through
// via too short for the layer word's field, and an SSS hole.
TEST_P(PlotHolesByLayerTest, DrawsThePadsOfTheFirstLayerAndEverySssHole) {
  // The via cut to 27 fields loses field 27, so it drops out of every by-layer case below.
  const Lines lines{"#DATA",
                    "TMP 0 ffff8000",
                    PadRecord("VIA", "1", "1", "301", "80008000"),
                    PadRecord("PAD", "2", "2", "301", "80000000"),
                    PadRecord("PAD", "3", "3", "301", "8000"),
                    PadRecord("VIA", "4", "4", "301", "80008000", 27),
                    kRoundSss};
  EXPECT_EQ(RunHoles(lines, GetParam().display, GetParam().firstLayer), GetParam().calls);
}

// In solid display the by-layer pass sets pink, where PlotHoles sets grey.
const char* const kPink = "Colour(0.75 0.5 0.5)";
const char* const kSssDisc = "DrawLine(1000, 10000, 20000, 10000, 20000)";
const char* const kSssCircle = "DrawCircle(0, 10000, 20000, 500)";

// Mask 80000000 matches the through via (80008000) and the top pad, and 8000 matches the via and
// the bottom pad. 40000000 matches neither, and group 16 draws no pad hole even with the top mask.
// The SSS hole is drawn in all five cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotHolesByLayerTest,
    ::testing::Values(
        ByLayerCase{"Top1First",
                    {"1", "80000000"},
                    Display::Solid,
                    {kPink, "DrawLine(3000, 1, 1, 1, 1)", "DrawLine(3000, 2, 2, 2, 2)", kSssDisc}},
        ByLayerCase{"Bot1First",
                    {"1", "8000"},
                    Display::Solid,
                    {kPink, "DrawLine(3000, 1, 1, 1, 1)", "DrawLine(3000, 3, 3, 3, 3)", kSssDisc}},
        ByLayerCase{"InnerLayerFirst", {"1", "40000000"}, Display::Solid, {kPink, kSssDisc}},
        // SILK1A has TOP1's mask in group 16: its pads have no holes here.
        ByLayerCase{"AuxiliaryLayerFirst", {"16", "80000000"}, Display::Solid, {kPink, kSssDisc}},
        // In outline display the holes are black circles, not pink discs.
        ByLayerCase{
            "Top1FirstOutlined",
            {"1", "80000000"},
            Display::Outline,
            {kBlack, "DrawCircle(0, 1, 1, 1500)", "DrawCircle(0, 2, 2, 1500)", kSssCircle}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// "#DATA" plus 2500 records make 2501 lines, so a report every 1001 lines comes exactly twice. The
// LINE records hold no holes, so only progress is exercised.
TEST(PlotHolesTest, ReportsProgressEvery1001Lines) {
  Lines lines{"#DATA"};
  for (int i = 0; i < 2500; ++i) lines.push_back("LINE 1 0 0 0 80000000 100 0 0 0 10 10");
  std::uint64_t fileSize = 0;
  // The expected total is the file's full byte size, with two line-end bytes per line.
  for (const std::string& line : lines) fileSize += line.size() + 2;  // CR LF
  std::vector<std::uint64_t> done;
  RunHoles(lines, Display::Solid, std::nullopt, [&](std::uint64_t bytes, std::uint64_t total) {
    done.push_back(bytes);
    EXPECT_EQ(total, fileSize);
  });
  ASSERT_EQ(done.size(), 2u);
  EXPECT_LT(done[0], done[1]);
}

}  // namespace
}  // namespace laytint
