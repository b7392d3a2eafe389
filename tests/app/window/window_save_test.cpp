// Saves from the window: the same bytes as laytint-plot with the same choices, the busy
// caption, the messages, and a window that stays usable while and after it saves.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProgressBar>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "util/messages.h"
#include "app/window/window_fixture.h"

namespace laytint::testing {
namespace {

using Beeps = std::vector<std::pair<int, int>>;

std::string SampleDesign() { return ReadBytes(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV"); }

// Runs laytint-plot on `design` with `arguments`, writing to `output`.
void RunPlot(const std::string& design, const QStringList& arguments, const std::string& output) {
  QProcess plot;
  plot.start(QStringLiteral(LAYTINT_PLOT_EXE), QStringList(arguments)
                                                   << "--quiet"
                                                   << "-o" << QString::fromStdString(output)
                                                   << QString::fromStdString(design));
  ASSERT_TRUE(plot.waitForFinished(60000));
  ASSERT_EQ(plot.exitCode(), 0) << plot.readAllStandardError().toStdString();
}

struct SameAsPlotCase {
  const char* name;
  std::function<void(WindowTest&)> choose;  // the operator's choices in the window
  QStringList plotArguments;                // the same choices for laytint-plot
  const char* suffix;
};

void PrintTo(const SameAsPlotCase& choice, std::ostream* out) { *out << choice.name; }

class SaveMatchesPlot : public WindowTest, public ::testing::WithParamInterface<SameAsPlotCase> {};

TEST_P(SaveMatchesPlot, SaveFromTheWindowWritesTheBytesOfLaytintPlot) {
  const std::string design = scratch.Write("sample.ORV", SampleDesign());
  Open(design);
  GetParam().choose(*this);
  WaitIdle();
  SaveAndWait();
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();

  const std::string saved = scratch.Path() + "/sample_" + GetParam().suffix + ".PDF";
  const std::string plotted = scratch.Path() + "/plotted.PDF";
  RunPlot(design, GetParam().plotArguments, plotted);
  const std::string bytes = ReadBytes(saved);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == ReadBytes(plotted)) << saved << " differs from " << plotted;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SaveMatchesPlot,
    ::testing::Values(
        SameAsPlotCase{"RightAfterStartUp", [](WindowTest&) {}, {}, "FILE"},
        SameAsPlotCase{"DensitySeeded",
                       [](WindowTest& test) { WindowTest::Click(test.Box("RATMITUDOBTN")); },
                       {"--seed", "7", "--density"},
                       "FILE"},
        SameAsPlotCase{"EveryOption",
                       [](WindowTest& test) {
                         for (const char* box :
                              {"Top1", "Bot1", "Silk1A", "OPT1", "OPT2", "NCIVH", "LAYER_Check",
                               "METAL_CHK_OFF", "OBOE", "RATMITUDOBTN"}) {
                           WindowTest::Click(test.Box(box));
                         }
                         WindowTest::TypeOver(test.Edit("BAIRITU"), "2");
                         WindowTest::TypeOver(test.Edit("TextBox1"), "0.5");
                         WindowTest::TypeOver(test.Edit("FILEMEI"), "mix");
                       },
                       {"--layers", "SILK1A,TOP1,BOT1,OUTLB", "--outline", "--mirror", "--holes",
                        "by-layer", "--layer-colours", "--no-metal-check", "--no-title", "--scale",
                        "2", "--width", "0.5", "--suffix", "mix", "--density", "--seed", "7"},
                       "mix"},
        SameAsPlotCase{"NetColoursWithoutHoles",
                       [](WindowTest& test) {
                         for (const char* box : {"OPT3", "OPT4", "Top1", "Vdd1", "Gnd1", "Bot1"}) {
                           WindowTest::Click(test.Box(box));
                         }
                       },
                       {"--net-colours", "--holes", "none", "--layers", "TOP1,VDD1,GND1,BOT1,OUTLB",
                        "--suffix", "BOT1"},
                       "BOT1"}),
    [](const ::testing::TestParamInfo<SameAsPlotCase>& choice) { return choice.param.name; });

TEST_F(WindowTest, SaveShowsTheBusyCaptionAndBeepsBeforeAndAfter) {
  OpenBoard();
  QTest::mouseClick(Button("PDFSAVE"), Qt::LeftButton);
  EXPECT_EQ(Text("PDFSAVE"), "変換中");
  EXPECT_FALSE(Button("PDFSAVE")->isEnabled());
  EXPECT_TRUE(window->IsSaving());
  auto* progress = Find<QProgressBar>("Progress");
  EXPECT_TRUE(progress->isVisible());
  ASSERT_TRUE(WaitFor([this] { return !window->IsSaving(); }));
  EXPECT_EQ(Text("PDFSAVE"), "PDF Save");
  EXPECT_TRUE(Button("PDFSAVE")->isEnabled());
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(beeper.beeps, (Beeps{{4000, 100}, {3000, 100}}));
  EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/board_FILE.PDF"));
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WindowTest, SaveWithoutATickedLayerShowsTheMessageAndWritesNothing) {
  OpenBoard();
  Click(Box("OutLB"));
  beeper.beeps.clear();
  SaveAndWait();
  EXPECT_EQ(messages.texts, std::vector<std::string>{kMessageNoLayer});
  EXPECT_EQ(beeper.beeps, (Beeps{{4000, 100}, {3000, 100}}));
  EXPECT_EQ(Text("PDFSAVE"), "PDF Save");
  EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/board_FILE.PDF"));
}

TEST_F(WindowTest, SaveThatCannotWriteShowsTheErrorAndTheWindowStaysUsable) {
  OpenBoard();
  // The output name is taken by a folder that is not empty: no rename can replace it.
  std::filesystem::create_directory(scratch.Path() + "/board_FILE.PDF");
  scratch.Write("board_FILE.PDF/keep", "kept");
  SaveAndWait();
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts.front().find("board_FILE.PDF"), std::string::npos)
      << messages.texts.front();
  EXPECT_TRUE(Button("PDFSAVE")->isEnabled());
  EXPECT_EQ(ReadBytes(scratch.Path() + "/board_FILE.PDF/keep"), "kept");
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
    EXPECT_EQ(entry.path().filename().string().find("WORKPDFABC"), std::string::npos);
  }

  // Another name works at once.
  messages.texts.clear();
  TypeOver(Edit("FILEMEI"), "next");
  SaveAndWait();
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/board_next.PDF"));
}

TEST_F(WindowTest, ChangesAndReopenDuringASaveLeaveItAlone) {
  const std::string design = scratch.Write("sample.ORV", SampleDesign());
  Open(design);
  Click(Box("RATMITUDOBTN"));  // the save may have to wait for this grid
  QTest::mouseClick(Button("PDFSAVE"), Qt::LeftButton);
  ASSERT_TRUE(window->IsSaving());

  // Everything the operator may do meanwhile; none of it reaches the running save.
  QTest::mouseClick(Button("PDFSAVE"), Qt::LeftButton);  // disabled: no second save
  Click(Box("Top1"));
  Click(Box("OPT2"));
  Click(Box("RATMITUDOBTN"));
  TypeOver(Edit("BAIRITU"), "3");
  TypeOver(Edit("FILEMEI"), "later");
  const std::string other = scratch.Write("other.ORV", kWideDesign);
  Drop(window.get(), {QUrl::fromLocalFile(QString::fromStdString(other))});
  WaitIdle();

  EXPECT_EQ(BeepsOf(4000), 1);
  EXPECT_EQ(BeepsOf(3000), 1);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/sample_later.PDF"));
  const std::string plotted = scratch.Path() + "/plotted.PDF";
  RunPlot(design, {"--density", "--seed", "7"}, plotted);
  const std::string saved = ReadBytes(scratch.Path() + "/sample_FILE.PDF");
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(saved == ReadBytes(plotted));
  EXPECT_TRUE(messages.texts.empty());

  // The next save takes the window as it is now: the other design, the new suffix.
  SaveAndWait();
  EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/other_later.PDF"));
}

TEST_F(WindowTest, ClosingDuringASaveLeavesNoWorkFileAndNoPartialOutput) {
  // Large enough that the save is still reading when the window goes.
  std::string design = "ORVAL DESIGN\r\n#DATA\r\n";
  for (int i = 0; i < 200000; ++i) {
    design += "LINE 16 0 0 0 800 2000 0 100000 " + std::to_string(100000 + i % 5000) +
              " 900000 600000\r\n";
  }
  design += "#RATS\r\n";
  const std::string path = scratch.Write("big.ORV", design);
  Open(path);
  QTest::mouseClick(Button("PDFSAVE"), Qt::LeftButton);
  window->close();
  window.reset();  // waits for the save to end

  const std::string output = scratch.Path() + "/big_FILE.PDF";
  if (std::filesystem::exists(output)) {  // the save may have ended before the close
    const std::string plotted = scratch.Path() + "/plotted.PDF";
    RunPlot(path, {}, plotted);
    EXPECT_TRUE(ReadBytes(output) == ReadBytes(plotted));
  }
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "big.ORV" || name == "big_FILE.PDF" || name == "plotted.PDF") << name;
  }
}

}  // namespace
}  // namespace laytint::testing
