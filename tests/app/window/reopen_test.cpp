// Start-up and re-opening a design: by the menu's dialog and by a drop.
#include <gtest/gtest.h>

#include <QAction>

#include <string>
#include <vector>

#include "app/window/window_fixture.h"

namespace laytint::testing {
namespace {

std::vector<std::string> Marks(const PlotWindow& window) {
  std::vector<std::string> marked;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text() == "*") marked.push_back(label->objectName().toStdString());
  }
  std::sort(marked.begin(), marked.end());
  return marked;
}

TEST_F(WindowTest, StartUpWithoutArgumentAsksForTheFileAndEndsQuietlyOnCancel) {
  EXPECT_EQ(StartUp(std::nullopt, Platform()), nullptr);
  EXPECT_EQ(StartUp(std::string(), Platform()), nullptr);
  ASSERT_EQ(files.requests.size(), 2u);
  const OpenFileRequest& request = files.requests.front();
  EXPECT_EQ(request.title.toStdString(), "ファイルを選択");
  EXPECT_EQ(request.filter.toStdString(), "ORVALFILE(*.ORV)");
  EXPECT_EQ(request.initialFolder, QCoreApplication::applicationDirPath());
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_TRUE(beeper.beeps.empty());
  for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_FALSE(widget->isVisible());
}

TEST_F(WindowTest, StartUpTakesTheChosenFileWhenThereIsNoArgument) {
  boardPath = scratch.Write("board.ORV", kBoardDesign);
  files.answers.push_back(boardPath);
  window = StartUp(std::nullopt, Platform(), options);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Text("Label4"), boardPath);
  EXPECT_EQ(Marks(*window), (std::vector<std::string>{"Label11", "Label43", "Label74"}));
}

TEST_F(WindowTest, AnUnreadableDesignShowsItsPathWithoutMarksAndCanBeReplaced) {
  const std::string missing = scratch.Path() + "/gone.ORV";
  Open(missing);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts.front().find(missing), std::string::npos) << messages.texts.front();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Text("Label4"), missing);
  EXPECT_TRUE(Marks(*window).empty());
  EXPECT_EQ(Text("Label9"), "A4 横");  // the default extents, 190 x 140 mm
  EXPECT_EQ(Text("Label75"), scratch.Path() + "/gone_FILE.PDF");

  boardPath = scratch.Write("board.ORV", kBoardDesign);
  files.answers.push_back(boardPath);
  window->findChild<QAction*>("FILEREAD")->trigger();
  WaitIdle();
  EXPECT_EQ(Text("Label4"), boardPath);
  EXPECT_EQ(Marks(*window), (std::vector<std::string>{"Label11", "Label43", "Label74"}));
  EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(WindowTest, ReopenByMenuLoadsTheChosenFileAndKeepsEveryChoice) {
  OpenBoard();
  Click(Box("Top3"));
  Click(Box("OPT2"));
  TypeOver(Edit("BAIRITU"), "3");
  TypeOver(Edit("TextBox1"), "0.25");
  beeper.beeps.clear();

  const std::string wide = scratch.Write("wide.ORV", kWideDesign);
  files.answers.push_back(wide);
  window->findChild<QAction*>("FILEREAD")->trigger();
  // The width in use goes back to 0.0001 at once; the box keeps showing what was typed.
  EXPECT_EQ(window->plotOptions().singleLineWidthMm, 0.0001);
  WaitIdle();

  EXPECT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(Text("Label4"), wide);
  EXPECT_EQ(Marks(*window), std::vector<std::string>{"Label27"});
  EXPECT_EQ(Text("Label9"), "A0以上 横");
  EXPECT_EQ(Text("Label75"), scratch.Path() + "/wide_TOP3.PDF");
  EXPECT_EQ(beeper.beeps, (std::vector<std::pair<int, int>>{{5000, 100}, {5000, 100}}));
  EXPECT_TRUE(Box("Top3")->isChecked());
  EXPECT_TRUE(Box("OPT2")->isChecked());
  EXPECT_EQ(Text("TextBox1"), "0.25");
  EXPECT_EQ(Text("BAIRITU"), "3");
  EXPECT_EQ(window->plotOptions().scale, 3);
  EXPECT_EQ(Text("FILEMEI"), "TOP3");
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WindowTest, CancelledReopenScansTheCurrentFileAgain) {
  OpenBoard();
  // The file changes on disk behind the window's back.
  scratch.Write("board.ORV", kWideDesign);
  window->findChild<QAction*>("FILEREAD")->trigger();  // no answer: cancelled
  WaitIdle();
  EXPECT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(Text("Label4"), boardPath);
  EXPECT_EQ(Marks(*window), std::vector<std::string>{"Label27"});
  EXPECT_EQ(Text("Label9"), "A0以上 横");
  EXPECT_EQ(beeper.beeps, (std::vector<std::pair<int, int>>{{5000, 100}, {5000, 100}}));
}

TEST_F(WindowTest, DropOfThreeFilesReopensTheFirst) {
  OpenBoard();
  const std::string wide = scratch.Write("wide.ORV", kWideDesign);
  const std::string other = scratch.Write("other.ORV", kBoardDesign);
  Drop(window.get(), {QUrl::fromLocalFile(QString::fromStdString(wide)),
                      QUrl::fromLocalFile(QString::fromStdString(other)),
                      QUrl::fromLocalFile(QString::fromStdString(boardPath))});
  WaitIdle();
  EXPECT_EQ(Text("Label4"), wide);
  EXPECT_EQ(Marks(*window), std::vector<std::string>{"Label27"});
  EXPECT_EQ(Text("Label75"), scratch.Path() + "/wide_FILE.PDF");
  EXPECT_EQ(beeper.beeps, (std::vector<std::pair<int, int>>{{5000, 100}, {5000, 100}}));
  EXPECT_TRUE(files.requests.empty());
}

TEST_F(WindowTest, DropWithoutALocalFileChangesNothing) {
  OpenBoard();
  Drop(window.get(), {});
  Drop(window.get(), {QUrl(QStringLiteral("https://example.invalid/board.ORV"))});
  WaitIdle();
  EXPECT_EQ(Text("Label4"), boardPath);
  EXPECT_TRUE(beeper.beeps.empty());
}

TEST_F(WindowTest, AFileThatCannotBeReadOnReopenGivesAMessageAndAnEmptyWindow) {
  OpenBoard();
  const std::string missing = scratch.Path() + "/missing.ORV";
  Drop(window.get(), {QUrl::fromLocalFile(QString::fromStdString(missing))});
  WaitIdle();
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts.front().find(missing), std::string::npos);
  EXPECT_EQ(Text("Label4"), missing);
  EXPECT_TRUE(Marks(*window).empty());
  EXPECT_EQ(Text("Label9"), "A4 横");
  EXPECT_EQ(Text("Label75"), scratch.Path() + "/missing_FILE.PDF");
}

}  // namespace
}  // namespace laytint::testing
