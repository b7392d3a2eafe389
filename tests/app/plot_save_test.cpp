/*
 * Checks the plot body that MakePlotBody builds. Each test writes one small design to a temporary
 * folder, fills PlotSettings, hands the body a context holding a recording canvas, and reads back
 * the canvas calls in order. MakePlotBody takes only the grid and the seed, and the settings
 * travel in the context, so a test can change settings_ or progress_ between draws. Together the
 * tests cover the three hole modes, a fresh read of the file for each layer pass, the density
 * stars and the progress count.
 */
#include "app/plot_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/design_path.h"
#include "pdf/pdf_test_support.h"
#include "support/recording_canvas.h"

namespace laytint {
namespace {

using testing::RecordingCanvas;

// A via on TOP1 only (field 27 "80000000"), hole field 18 = 301 (a disc of 3000 units), and
// two rats lines that cross cells (3, 2) .. (5, 2).
constexpr const char* kDesign =
    "#DATA\r\n"
    "TMP 0 ffff0000\r\n"
    "VIA 0 0 0 0 500000 400000 0 1000 1000 1000 1000 0 1200 1200 1200 1200 0 301 800 200 "
    "4352 0 0 0 0 0 80000000\r\n"
    "LINE 16 0 0 0 1 100 0 30000 25000 55000 25000\r\n"
    "LINE 16 0 0 0 1 100 0 35000 26000 52000 26000\r\n"
    "#RATS\r\n";

class PlotBodyTest : public ::testing::Test {
 protected:
  PlotBodyTest() {
    testing::WriteBytes(folder_.Path("board.ORV"), kDesign);
    design_.path = SplitDesignPath(folder_.Path("board.ORV"));
    design_.extents = DesignExtents{0, 1000000, 0, 800000};
    // The page is built once from the fixed extents, so every Draw in a test lays the design onto
    // the same page.
    page_ = SetUpPage(design_.extents, 1);
  }

  std::vector<std::string> Draw(const SaveBody& body) {
    RecordingCanvas canvas;
    // The context gathers the fixture members at call time, which is why the tests set settings_
    // and progress_ before calling Draw.
    SaveBodyContext ctx{design_, settings_, page_, canvas, progress_};
    body(ctx);
    return canvas.calls;
  }

  static bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  testing::TempFolder folder_;
  DesignInUse design_;
  PageSetup page_;
  PlotSettings settings_;
  ProgressFn progress_;
};

TEST_F(PlotBodyTest, HoleModeChoosesTheHolePass) {
  // The hole is a line from the via's centre (500000, 400000) back to itself, with the width of
  // 3000 that hole field 301 gives.
  const std::string disc = "DrawLine(3000, 500000, 400000, 500000, 400000, -1)";
  settings_.LayerList = "SILK1A ";
  settings_.HoleMode = '0';
  std::vector<std::string> calls = Draw(MakePlotBody(nullptr, 1));
  EXPECT_FALSE(Has(calls, disc));
  EXPECT_FALSE(Has(calls, "WriteLine(0.5 0.5 0.5 RG)"));

  settings_.HoleMode = '1';
  calls = Draw(MakePlotBody(nullptr, 1));
  ASSERT_GE(calls.size(), 2u);
  // The grey and the disc are the last two calls, so the hole pass runs after every layer pass and
  // sets its colour just before the disc.
  EXPECT_EQ(calls[calls.size() - 2], "WriteLine(0.5 0.5 0.5 RG)");
  EXPECT_EQ(calls.back(), disc);

  // By layer: the via's hole only when the first plotted layer is one the via stands on.
  settings_.HoleMode = '2';
  calls = Draw(MakePlotBody(nullptr, 1));
  // The via stands on TOP1 only, so with SILK1A first the by-layer pass sets its own colour but
  // draws no disc.
  EXPECT_EQ(calls.back(), "WriteLine(0.75 0.5 0.5 RG)");
  settings_.LayerList = "TOP1 BOT1 ";
  calls = Draw(MakePlotBody(nullptr, 1));
  EXPECT_EQ(calls.back(), disc);
  EXPECT_TRUE(Has(calls, "WriteLine(0.75 0.5 0.5 RG)"));
  settings_.LayerList = "BOT1 TOP1 ";
  calls = Draw(MakePlotBody(nullptr, 1));
  // Only the first listed layer counts: BOT1 first hides the hole even though TOP1 follows.
  EXPECT_EQ(calls.back(), "WriteLine(0.75 0.5 0.5 RG)");
}

TEST_F(PlotBodyTest, EveryLayerPassReadsTheDesignFromTheTop) {
  // RATSB twice over: both passes draw both rats lines.
  settings_.LayerList = "RATSB RATSB ";
  settings_.HoleMode = '0';
  const std::vector<std::string> calls = Draw(MakePlotBody(nullptr, 1));
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.starts_with("DrawLine("); }),
            4);
}

TEST_F(PlotBodyTest, DensityMapNeedsTheBoxAndAGridAndFollowsTheSeed) {
  settings_.LayerList = "OUTLB ";
  settings_.HoleMode = '0';
  const DensityGrid grid = ComputeRatsDensity(design_.path.DesignPath, design_.extents);
  const auto stars = [](const std::vector<std::string>& calls) {
    // Each star shows up as one "q" write, so counting those calls counts the stars.
    return std::count(calls.begin(), calls.end(), "WriteLine(q)");
  };
  EXPECT_EQ(stars(Draw(MakePlotBody(&grid, 1))), 0);  // box not ticked
  settings_.RATMITUDOBTN = true;
  // With the box ticked but no grid given, the body draws no stars at all.
  EXPECT_EQ(stars(Draw(MakePlotBody(nullptr, 1))), 0);
  const std::vector<std::string> first = Draw(MakePlotBody(&grid, 7));
  EXPECT_EQ(stars(first), 3);  // cells (3, 2), (4, 2), (5, 2)
  // The same seed gives identical calls, and another seed moves the stars.
  EXPECT_EQ(Draw(MakePlotBody(&grid, 7)), first);
  EXPECT_NE(Draw(MakePlotBody(&grid, 8)), first);
}

TEST_F(PlotBodyTest, ProgressRunsOnceOverAllPasses) {
  settings_.LayerList = "TOP1 BOT1 SILK1A ";
  settings_.HoleMode = '1';
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  progress_ = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
  Draw(MakePlotBody(nullptr, 1));
  const std::uint64_t size = std::string(kDesign).size();
  ASSERT_FALSE(reports.empty());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    // Each of the four passes reads the whole file from the top, so the total is 4 times the byte
    // size of kDesign.
    EXPECT_EQ(reports[i].second, 4 * size);  // three layers and the holes
    if (i > 0) {
      EXPECT_GE(reports[i].first, reports[i - 1].first);
    }
  }
  EXPECT_EQ(reports.back().first, 4 * size);
}

}  // namespace
}  // namespace laytint
