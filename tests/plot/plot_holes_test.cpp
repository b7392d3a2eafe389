#include "plot/plot_holes.h"

#include <gtest/gtest.h>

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
        line += i == 4 ? "1" : "0";
        break;
    }
  }
  return line;
}

// An SSS hole at (2710, 4e20) hexadecimal = (10000, 20000), diameter 3e8 = 1000.
std::string SssRecord(const char* code, const char* dx, const char* dy, const char* shape) {
  return std::string("SSS 0 0 ") + code + " 2710 4e20 0 0 " + dx + " " + dy + " 3e8 0 0 0 " + shape;
}

const std::string kRoundSss = SssRecord("124", "0", "0", "0");

Calls RunHoles(const Lines& lines, bool solid) {
  DesignFile file(lines);
  LineReader design(file.Path());
  RecordingCanvas canvas;
  PlotOptions settings;
  settings.display = (solid) ? Display::Solid : Display::Outline;
  const NetColourNumbers nets;
  PlotEnv env{canvas, settings, nets};
  PlotHoles(design, env);
  return canvas.calls;
}

Calls RunHolesByLayer(const Lines& lines, bool solid, const char* group, const char* mask) {
  DesignFile file(lines);
  LineReader design(file.Path());
  RecordingCanvas canvas;
  PlotOptions settings;
  settings.display = (solid) ? Display::Solid : Display::Outline;
  const NetColourNumbers nets;
  PlotEnv env{canvas, settings, nets};
  PlotHolesByLayer(design, env, group, mask);
  return canvas.calls;
}

struct HoleCase {
  const char* name;
  Lines lines;
  bool solid;
  Calls calls;
};

void PrintTo(const HoleCase& c, std::ostream* os) { *os << c.name; }

class PlotHolesTest : public ::testing::TestWithParam<HoleCase> {};

TEST_P(PlotHolesTest, DrawsEveryHole) {
  EXPECT_EQ(RunHoles(GetParam().lines, GetParam().solid), GetParam().calls);
}

const char* const kGrey = "Colour(0.5 0.5 0.5)";
const char* const kBlack = "Colour(0 0 0)";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotHolesTest,
    ::testing::Values(
        HoleCase{"ViaHoleIsADiscInSolidDisplay",
                 {"#DATA", PadRecord("VIA", "50000", "60000", "301", "80008000")},
                 true,
                 {kGrey, "DrawLine(3000, 50000, 60000, 50000, 60000)"}},
        HoleCase{"ViaHoleIsACircleInOutlineDisplay",
                 {"#DATA", PadRecord("VIA", "50000", "60000", "301", "80008000")},
                 false,
                 {kBlack, "DrawCircle(0, 50000, 60000, 1500)"}},
        HoleCase{"SurfacePadHoleIsDrawnWhateverItsLayers",
                 {"#DATA", PadRecord("PAD", "-7000", "3000", "500", "0")},
                 false,
                 {kBlack, "DrawCircle(0, -7000, 3000, 2500)"}},
        HoleCase{"PadWithoutDrillDrawsNothing",
                 {"#DATA", PadRecord("PAD", "1", "2", "0", "80008000"),
                  PadRecord("PAD", "1", "2", "-5", "80008000"),
                  PadRecord("VIA", "1", "2", "abc", "80008000")},
                 true,
                 {kGrey}},
        HoleCase{"ViaEndingBeforeItsDrillIsSkipped",
                 {"#DATA", PadRecord("VIA", "1", "2", "301", "", 18),
                  PadRecord("VIA", "5", "6", "301", "", 19)},
                 false,
                 {kBlack, "DrawCircle(0, 5, 6, 1500)"}},
        HoleCase{"ViaBeforeDataIsNotDrawnButSssIs",
                 {PadRecord("VIA", "1", "2", "301", "80008000"), kRoundSss, "#DATA"},
                 false,
                 {kBlack, "DrawCircle(0, 10000, 20000, 500)"}},
        HoleCase{"NothingAfterRats",
                 {"#DATA", "#RATS", PadRecord("VIA", "1", "2", "301", "80008000"), kRoundSss},
                 true,
                 {kGrey}},
        HoleCase{"SssWithAnotherCodeIsSkipped",
                 {"#DATA", SssRecord("125", "0", "0", "0"), SssRecord("12", "0", "0", "0")},
                 true,
                 {kGrey}},
        HoleCase{"RoundSssIsADiscInSolidDisplay",
                 {"#DATA", SssRecord("22124", "0", "0", "1")},
                 true,
                 {kGrey, "DrawLine(1000, 10000, 20000, 10000, 20000)"}},
        HoleCase{"SlotOffsetAboveTheLimitIsNegative",
                 {"#DATA", SssRecord("324", "fffffc18", "0", "1")},
                 true,
                 {kGrey, "DrawLine(1000, 10999, 20000, 9001, 20000)"}},
        HoleCase{
            "SlotOutlineAndItsTwoEndCircles",
            {"#DATA", SssRecord("324", "fffffc18", "0", "1")},
            false,
            {kBlack, "DrawLine(0, 9001, 19501, 10999, 19501)",
             "DrawLine(0, 9001, 20499, 10999, 20499)", "DrawCircle(0, 9001, 20000, 500)",
             "DrawCircle(0, 10999, 20000, 500)", "DrawCircle(1000, 9001, 20000, 500)",
             "DrawCircle(1000, 10999, 20000, 500)"}},
        HoleCase{"ShapeEndingInZeroIsRoundWhateverTheOffsets",
                 {"#DATA", SssRecord("2324", "64", "c8", "10")},
                 false,
                 {kBlack, "DrawCircle(0, 10000, 20000, 500)"}},
        HoleCase{"ZeroOffsetsAreRoundWhateverTheShape",
                 {"#DATA", SssRecord("2124", "0", "0", "3")},
                 false,
                 {kBlack, "DrawCircle(0, 10000, 20000, 500)"}},
        HoleCase{"EmptyShapeFieldWithOffsetsIsASlot",
                 {"#DATA", SssRecord("124", "64", "0", "")},
                 true,
                 {kGrey, "DrawLine(1000, 9900, 20000, 10100, 20000)"}},
        HoleCase{"ShortRecordsAreSkipped",
                 {"#DATA", PadRecord("VIA", "1", "2", "301", "80008000", 18),
                  PadRecord("VIA", "3", "4", "301", "80008000", 19),
                  kRoundSss.substr(0, kRoundSss.rfind(' '))},
                 false,
                 {kBlack, "DrawCircle(0, 3, 4, 1500)"}},
        HoleCase{"KindsAreToldByTheirExactPrefix",
                 {"#DATA", PadRecord("via", "1", "2", "301", "80008000"),
                  PadRecord("VIAS", "1", "2", "301", "80008000"),
                  std::string(" ").append(PadRecord("PAD", "1", "2", "301", "80008000")),
                  std::string("sss").append(kRoundSss, 3)},
                 false,
                 {kBlack}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ByLayerCase {
  const char* name;
  const char* group;
  const char* mask;
  Calls calls;
};

void PrintTo(const ByLayerCase& c, std::ostream* os) { *os << c.name; }

class PlotHolesByLayerTest : public ::testing::TestWithParam<ByLayerCase> {};

// A through via at (1, 1), a top-only pad at (2, 2), a bottom-only pad at (3, 3), a through
// via too short for the layer word's field, and an SSS hole.
TEST_P(PlotHolesByLayerTest, DrawsThePadsOfTheFirstLayerAndEverySssHole) {
  const Lines lines{"#DATA",
                    "TMP 0 ffff8000",
                    PadRecord("VIA", "1", "1", "301", "80008000"),
                    PadRecord("PAD", "2", "2", "301", "80000000"),
                    PadRecord("PAD", "3", "3", "301", "8000"),
                    PadRecord("VIA", "4", "4", "301", "80008000", 27),
                    kRoundSss};
  EXPECT_EQ(RunHolesByLayer(lines, true, GetParam().group, GetParam().mask), GetParam().calls);
}

const char* const kPink = "Colour(0.75 0.5 0.5)";
const char* const kSssDisc = "DrawLine(1000, 10000, 20000, 10000, 20000)";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotHolesByLayerTest,
    ::testing::Values(ByLayerCase{"Top1First",
                                  "1",
                                  "80000000",
                                  {kPink, "DrawLine(3000, 1, 1, 1, 1)",
                                   "DrawLine(3000, 2, 2, 2, 2)", kSssDisc}},
                      ByLayerCase{"Bot1First",
                                  "1",
                                  "8000",
                                  {kPink, "DrawLine(3000, 1, 1, 1, 1)",
                                   "DrawLine(3000, 3, 3, 3, 3)", kSssDisc}},
                      ByLayerCase{"InnerLayerFirst", "1", "40000000", {kPink, kSssDisc}},
                      // SILK1A has TOP1's mask in group 16: its pads have no holes here.
                      ByLayerCase{"AuxiliaryLayerFirst", "16", "80000000", {kPink, kSssDisc}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PlotHolesByLayerOutlineTest, HolesAreBlackCircles) {
  EXPECT_EQ(RunHolesByLayer({"#DATA", PadRecord("VIA", "1", "1", "301", "80008000")}, false, "1",
                            "80000000"),
            (Calls{kBlack, "DrawCircle(0, 1, 1, 1500)"}));
}

TEST(PlotHolesTest, HoleColourIsWrittenEvenWhenAlreadyCurrent) {
  DesignFile file({"#DATA"});
  LineReader design(file.Path());
  RecordingCanvas canvas;
  PlotOptions settings;
  settings.display = Display::Outline;
  const NetColourNumbers nets;
  PlotEnv env{canvas, settings, nets};
  ASSERT_EQ(canvas.CurrentColour(), kBlackColour);
  PlotHoles(design, env);
  EXPECT_EQ(canvas.calls, Calls{kBlack});
}

TEST(PlotHolesTest, ReportsProgressEvery1001Lines) {
  Lines lines{"#DATA"};
  for (int i = 0; i < 2500; ++i) lines.push_back("LINE 1 0 0 0 80000000 100 0 0 0 10 10");
  DesignFile file(lines);
  LineReader design(file.Path());
  RecordingCanvas canvas;
  PlotOptions settings;
  const NetColourNumbers nets;
  PlotEnv env{canvas, settings, nets};
  std::vector<std::uint64_t> done;
  PlotHoles(design, env, [&](std::uint64_t bytes, std::uint64_t total) {
    done.push_back(bytes);
    EXPECT_EQ(total, design.FileSize());
  });
  ASSERT_EQ(done.size(), 2u);
  EXPECT_LT(done[0], done[1]);
}

}  // namespace
}  // namespace laytint
