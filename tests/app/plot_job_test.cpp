#include "app/plot_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/design_path.h"
#include "support/pdf_golden.h"
#include "support/recording_document.h"

namespace laytint {
namespace {

using testing::RecordingDocument;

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

// A plot job drawn into a recording document: the calls of the whole plot, from the real file.
class PlotJobTest : public ::testing::Test {
 protected:
  PlotJobTest() {
    testing::WriteBytes(folder_.Path("board.ORV"), kDesign);
    design_.path = SplitDesignPath(folder_.Path("board.ORV"));
    design_.extents = DesignExtents{0, 1000000, 0, 800000};
    options_.titleBlock = false;
  }

  std::vector<std::string> Draw(std::shared_ptr<const DensityGrid> density = nullptr,
                                std::uint64_t seed = 1) {
    RecordingDocument document;
    PlotJob job;
    job.design = design_.Source();
    job.loaded = &design_;
    job.options = options_;
    job.density = std::move(density);
    job.seed = seed;
    job.progress = progress_;
    job.document = &document;
    RunPlotJob(job);
    EXPECT_TRUE(document.finished);
    return document.canvas.calls;
  }

  static bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  testing::ScratchDir folder_;
  DesignInUse design_;
  PlotOptions options_;
  ProgressFn progress_;
};

TEST_F(PlotJobTest, HoleModeChoosesTheHolePass) {
  const std::string disc = "DrawLine(3000, 500000, 400000, 500000, 400000)";
  options_.layers = {"SILK1A"};
  options_.holes = HoleMarks::None;
  std::vector<std::string> calls = Draw();
  EXPECT_FALSE(Has(calls, disc));
  EXPECT_FALSE(Has(calls, "Colour(0.5 0.5 0.5)"));

  options_.holes = HoleMarks::All;
  calls = Draw();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "Colour(0.5 0.5 0.5)");
  EXPECT_EQ(calls.back(), disc);

  // By layer: the via's hole only when the first plotted layer is one the via stands on.
  options_.holes = HoleMarks::ByFirstLayer;
  calls = Draw();
  EXPECT_EQ(calls.back(), "Colour(0.75 0.5 0.5)");
  options_.layers = {"TOP1", "BOT1"};
  calls = Draw();
  EXPECT_EQ(calls.back(), disc);
  EXPECT_TRUE(Has(calls, "Colour(0.75 0.5 0.5)"));
  options_.layers = {"BOT1", "TOP1"};  // not in drawing order: the job takes them as given
  calls = Draw();
  EXPECT_EQ(calls.back(), "Colour(0.75 0.5 0.5)");
}

TEST_F(PlotJobTest, EveryLayerPassReadsTheDesignFromTheTop) {
  // RATSB twice over: both passes draw both rats lines.
  options_.layers = {"RATSB", "RATSB"};
  options_.holes = HoleMarks::None;
  const std::vector<std::string> calls = Draw();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.starts_with("DrawLine("); }),
            4);
}

TEST_F(PlotJobTest, DensityMapNeedsTheOptionAndFollowsTheSeed) {
  options_.layers = {"OUTLB"};
  options_.holes = HoleMarks::None;
  const auto grid = std::make_shared<const DensityGrid>(
      ComputeRatsDensity(design_.path.DesignPath, design_.extents));
  const auto stars = [](const std::vector<std::string>& calls) {
    return std::count_if(calls.begin(), calls.end(),
                         [](const std::string& c) { return c.starts_with("FillPolygon("); });
  };
  EXPECT_EQ(stars(Draw(grid)), 0);  // not asked for
  options_.densityMap = true;
  EXPECT_EQ(stars(Draw(std::make_shared<const DensityGrid>())), 0);  // no grid: nothing
  const std::vector<std::string> first = Draw(grid, 7);
  EXPECT_EQ(stars(first), 3);  // cells (3, 2), (4, 2), (5, 2)
  EXPECT_EQ(Draw(nullptr, 7), first);  // the job computes the same grid itself
  EXPECT_NE(Draw(grid, 8), first);
}

TEST_F(PlotJobTest, ProgressRunsOnceOverAllPasses) {
  options_.layers = {"TOP1", "BOT1", "SILK1A"};
  options_.holes = HoleMarks::All;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  progress_ = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
  Draw();
  const std::uint64_t size = std::string(kDesign).size();
  ASSERT_FALSE(reports.empty());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].second, 4 * size);  // three layers and the holes
    if (i > 0) {
      EXPECT_GE(reports[i].first, reports[i - 1].first);
    }
  }
  EXPECT_EQ(reports.back().first, 4 * size);
}

}  // namespace
}  // namespace laytint
