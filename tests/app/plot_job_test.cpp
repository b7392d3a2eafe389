#include "app/plot_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/design_path.h"
#include "draw/save_files.h"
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
      ComputeRatsDensity(design_.path.designPath, design_.extents));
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

// ---- the key of colours -------------------------------------------------------------------

// A key asked for in black, with no colour to show, is a note of the outcome: the document is
// the one without a key.
struct KeyNoteCase {
  const char* name;
  Colouring colouring;
  bool legend;
  bool note;
};

void PrintTo(const KeyNoteCase& row, std::ostream* out) { *out << row.name; }

class KeyNote : public ::testing::TestWithParam<KeyNoteCase> {};

TEST_P(KeyNote, KeyWithoutColoursIsANoteAndDrawsNothing) {
  const auto save = [](Colouring colouring, bool legend) {
    std::string bytes;
    MemorySaveFiles files(bytes);
    PlotJob job;
    job.design = DesignSource::InMemory(
        "board.ORV", std::make_shared<const std::string>(
                         "#DATA\r\nLINE 1 0 0 1 80000000 3000 0 0 0 300000 0\r\n#RATS\r\n"
                         "#NETCFG\r\nNET  :  <A>\r\n1\r\n2\r\n3\r\n4\r\n5\r\n<3>\r\n#END\r\n"));
    job.options.layers = {"TOP1"};
    job.options.colouring = colouring;
    job.options.legend = legend;
    job.outputPath = "board.PDF";
    job.files = &files;
    const PlotOutcome outcome = RunPlotJob(job);
    EXPECT_TRUE(outcome.written);
    return std::make_tuple(outcome.messages, outcome.keyWithoutColours, bytes);
  };
  const auto [messages, keyNote, bytes] = save(GetParam().colouring, GetParam().legend);
  const auto [plainMessages, plainKeyNote, plainBytes] = save(GetParam().colouring, false);
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(keyNote, GetParam().note);
  EXPECT_FALSE(plainKeyNote);
  // A key of one layer is drawn, a note draws nothing.
  EXPECT_EQ(bytes == plainBytes, GetParam().note || !GetParam().legend);
}

INSTANTIATE_TEST_SUITE_P(
    Colourings, KeyNote,
    ::testing::Values(KeyNoteCase{"BlackWithKey", Colouring::Black, true, true},
                      KeyNoteCase{"BlackWithoutKey", Colouring::Black, false, false},
                      KeyNoteCase{"LayerColoursWithKey", Colouring::LayerColours, true, false},
                      KeyNoteCase{"NetColoursWithKey", Colouring::NetColours, true, false}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
