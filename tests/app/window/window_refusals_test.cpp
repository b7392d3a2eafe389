// Saves from the window that are refused, or that leave records out: one message each through
// the platform's message box, and no file touched but the output of a save that goes ahead.
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <string>
#include <vector>

#include "app/window/window_fixture.h"

namespace laytint::testing {
namespace {

namespace fs = std::filesystem;

// A suffix that leads out of the design's folder, typed into FILEMEI: the save is refused with
// one message naming it, even where a folder "board_x" beside the design would make the path
// exist.
struct RefusedSuffix {
  const char* name;
  const char* suffix;
};

void PrintTo(const RefusedSuffix& row, std::ostream* out) { *out << row.name; }

class SuffixRefusedByTheWindow : public WindowTest,
                                 public ::testing::WithParamInterface<RefusedSuffix> {};

TEST_P(SuffixRefusedByTheWindow, OneMessageAndNothingWritten) {
  fs::create_directories(scratch.Path() + "/deep/board_x");
  fs::create_directories(scratch.Path() + "/deep/board_a");
  Open(scratch.Write("deep/board.ORV", kBoardDesign));
  WaitIdle();
  const char* const suffix = GetParam().suffix;
  TypeOver(Edit("FILEMEI"), suffix);
  ASSERT_EQ(Text("FILEMEI"), suffix);
  const auto before = TakeSnapshot(scratch.Path());
  SaveAndWait();
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts.front().find(std::string("'") + suffix + "'"), std::string::npos)
      << messages.texts.front();
  EXPECT_EQ(TakeSnapshot(scratch.Path()), before);
  EXPECT_TRUE(Button("PDFSAVE")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Suffixes, SuffixRefusedByTheWindow,
                         ::testing::Values(RefusedSuffix{"UpAndOut", "x/../../other"},
                                           RefusedSuffix{"IntoAFolder", "a/b"},
                                           RefusedSuffix{"Dot", "."},
                                           RefusedSuffix{"DotDot", ".."}),
                         ::testing::PrintToStringParamName());

// The output's name is a symlink to the design: saving would write the drawing over it.
TEST_F(WindowTest, OutputThatIsTheDesignIsRefusedAndTheDesignStays) {
  OpenBoard();
  fs::create_symlink("board.ORV", scratch.Path() + "/board_FILE.PDF");
  const auto before = TakeSnapshot(scratch.Path());
  SaveAndWait();
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts.front().find("is the design"), std::string::npos)
      << messages.texts.front();
  EXPECT_EQ(TakeSnapshot(scratch.Path()), before);
  EXPECT_EQ(ReadBytes(boardPath), kBoardDesign);
}

// A via whose hole would be written beyond what readers take: the save goes ahead without it
// and says so once, after it; the PDF is that of the board without the via.
TEST_F(WindowTest, RecordsLeftOutAreReportedOnceAfterTheSave) {
  std::string design(kBoardDesign);
  design.insert(design.find("#DATA\r\n") + 7,
                "VIA 2 0 0 3 100000000000000 230000 0 600 600 600 600 0 0 0 0 0 0 300 600 400 "
                "4352 500 900 0 0 0 80008000\r\n");
  const std::string path = scratch.Write("far.ORV", design);
  Open(path);
  WaitIdle();
  ASSERT_TRUE(messages.texts.empty());
  SaveAndWait();
  EXPECT_EQ(messages.texts,
            std::vector<std::string>{
                "1 record left out: a number it would write lies beyond what PDF readers take "
                "(the first at line 3 of '" +
                path + "')"});

  const std::string plain = scratch.Write("plain.ORV", kBoardDesign);
  const std::string plotted = scratch.Path() + "/plotted.PDF";
  QProcess plot;
  plot.start(QStringLiteral(LAYTINT_PLOT_EXE),
             {"--quiet", "-o", QString::fromStdString(plotted), QString::fromStdString(plain)});
  ASSERT_TRUE(plot.waitForFinished(60000));
  ASSERT_EQ(plot.exitCode(), 0) << plot.readAllStandardError().toStdString();
  const std::string saved = ReadBytes(scratch.Path() + "/far_FILE.PDF");
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(saved == ReadBytes(plotted)) << "the save changed more than the via";
}

}  // namespace
}  // namespace laytint::testing
