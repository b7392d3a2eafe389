// The window's controls and handlers, driven through the real window class.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QScreen>

#include <ostream>
#include <string>
#include <vector>

#include "app/window/window_layout.h"
#include "util/messages.h"
#include "app/window/window_fixture.h"

namespace laytint::testing {
namespace {

using Beeps = std::vector<std::pair<int, int>>;
// Every beep the window makes in these tests is this one tone; Beeps(n, kClick) builds the
// expected list of n clicks.
const std::pair<int, int> kClick{6000, 100};

// Sorting makes the result independent of the order in which findChildren returns the boxes.
std::vector<std::string> TickedBoxes(const PlotWindow& window) {
  std::vector<std::string> ticked;
  for (const QCheckBox* box : window.findChildren<QCheckBox*>()) {
    if (box->isChecked()) ticked.push_back(box->objectName().toStdString());
  }
  std::sort(ticked.begin(), ticked.end());
  return ticked;
}

// A label reading "*" is a presence mark set by the scan of the opened design.
std::vector<std::string> MarkedLabels(const PlotWindow& window) {
  std::vector<std::string> marked;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text() == "*") marked.push_back(label->objectName().toStdString());
  }
  std::sort(marked.begin(), marked.end());
  return marked;
}

TEST_F(WindowTest, StartsWithTheDefaultsFourBeepsAndTheMarksOfTheScan) {
  // The extra dot in the name shows that the output stem is cut at the first dot: board.rev2.ORV
  // gives board_FILE.PDF.
  boardPath = scratch.Write("board.rev2.ORV", kBoardDesign);
  Open(boardPath);

  EXPECT_EQ(window->windowTitle().toStdString(), "LAYTINT50.1\u3000\u3000  MOREVA");
  EXPECT_EQ(TickedBoxes(*window), (std::vector<std::string>{"OBOE", "OPT1", "OPT4", "OutLB"}));
  // Opening the window alone produces four clicks before any control is touched.
  EXPECT_EQ(beeper.beeps, Beeps(4, kClick));
  EXPECT_EQ(Text("FILEMEI"), "FILE");
  EXPECT_EQ(Text("TextBox1"), "0.0001");
  EXPECT_EQ(Text("BAIRITU"), "1");
  EXPECT_EQ(Text("Label4"), boardPath);
  EXPECT_EQ(Text("Label75"), scratch.Path() + "/board_FILE.PDF");
  // At scale 1 the 50 x 30 mm design is shown on A4 landscape.
  EXPECT_EQ(Text("Label9"), "A4 横");  // 50 x 30 mm
  EXPECT_EQ(Text("PDFSAVE"), "PDF save");
  // Layer 46 is present but has no box and no label; 65 and the others show nothing.
  EXPECT_EQ(MarkedLabels(*window), (std::vector<std::string>{"Label11", "Label43", "Label74"}));
  EXPECT_TRUE(messages.texts.empty());

  // plotOptions mirrors the controls: OBOE gives the title block, BAIRITU the scale, TextBox1 the
  // single-line width and FILEMEI the suffix.
  const PlotOptions& settings = window->plotOptions();
  EXPECT_EQ(settings.titleBlock, true);
  EXPECT_EQ(settings.scale, 1);
  EXPECT_EQ(settings.singleLineWidthMm, 0.0001);
  EXPECT_EQ(settings.nameSuffix, "FILE");
}

TEST_F(WindowTest, ControlsStandWhereTheFormPlacesThemWithTheirCaptions) {
  OpenBoard();
  // Expected rectangles go through the same twips conversion with the screen's own DPI, so the
  // checks hold on any display.
  const double dpi = window->screen()->logicalDotsPerInch();
  const auto pixels = [dpi](int twips) { return TwipsToPixels(twips, dpi); };

  EXPECT_EQ(window->centralWidget()->size(), QSize(pixels(5085), pixels(8625)));
  // Equal minimum and maximum sizes fix the window's size.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window is not resizable";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Placed {
    const char* name;
    const char* caption;  // nullptr: not checked here (set by the initialisation)
    TwipsRect place;
  };
  const Placed kPlaced[] = {
      {"Label3", "入力ファイル名", {180, 180, 1155, 375}},
      {"Label8", "単線処理幅", {2400, 660, 975, 315}},
      {"TextBox1", nullptr, {3360, 600, 1095, 315}},
      {"OPT1", "ベタ表示", {2580, 4200, 1635, 255}},
      {"OPT3", "ラッツカラ-表示", {2580, 4680, 1695, 255}},
      {"LAYER_Check", "レイヤー色表示", {2580, 4905, 1530, 285}},
      {"NCIVH", "穴層別表示", {3480, 5235, 1275, 255}},
      {"RATMITUDOBTN", "ラッツ密度", {360, 5370, 1290, 315}},
      {"OBOE", "覚書", {2580, 5490, 855, 255}},
      {"METAL_CHK_OFF", "METAL\u3000CHK\u3000表示OFF", {345, 5790, 2175, 315}},
      {"Label5", "倍寸", {3240, 5910, 555, 225}},
      {"BAIRITU", nullptr, {2580, 5850, 555, 300}},
      {"Label444", "出力名\u3000パス拡張子なし", {240, 6315, 2055, 225}},
      {"Label10", "用紙サイズ", {2640, 6315, 975, 225}},
      {"FILEMEI", nullptr, {240, 6675, 3135, 405}},
      {"PDFSAVE", "PDF save", {3540, 6675, 1155, 465}},
      {"Label6", "出力ファイル名", {180, 7335, 1335, 285}},
      {"Label75", nullptr, {1560, 7335, 3480, 585}},
      {"EXITFLG", "EXIT", {240, 7995, 4575, 465}},
      // Layer boxes: four columns, rows 240 twips apart from 1080.
      {"Top1", "Top1", {420, 1080, 855, 255}},
      {"Fill枠", "Fill枠", {420, 1080 + 12 * 240, 855, 255}},
      {"Vdd2", "Vdd2", {420, 1080 + 15 * 240, 855, 255}},
      {"Bot1", "Bot1", {1500, 1080, 855, 255}},
      {"Rute", "Rute", {1500, 1080 + 13 * 240, 855, 255}},
      {"Silk1A", "Silk1", {2580, 1080, 855, 255}},
      {"P角度", "P角度", {2580, 1080 + 9 * 240, 855, 255}},
      {"Hole", "Hole", {2580, 1080 + 11 * 240, 855, 255}},
      {"Work3B", "WorK3", {3660, 1080 + 9 * 240, 855, 255}},
      {"RATS", "ラッツ", {3660, 1080 + 12 * 240, 855, 255}},
  };
  for (const Placed& placed : kPlaced) {
    // The trace names the control whose place or caption failed.
    SCOPED_TRACE(placed.name);
    auto* widget = Find<QWidget>(placed.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), TwipsToPixels(placed.place, dpi));
    if (placed.caption != nullptr) {
      EXPECT_EQ(Text(placed.name), placed.caption);
    }
  }
  // Presence labels stand left of their boxes, in the same row.
  const QRect top1 = Box("Top1")->geometry();
  const QRect label11 = Label("Label11")->geometry();
  // Label11 starts at 240 twips, left of Top1's 420, and lies within the box row vertically.
  EXPECT_EQ(label11.left(), pixels(240));
  EXPECT_LT(label11.left(), top1.left());
  EXPECT_GE(label11.top(), top1.top());
  EXPECT_LE(label11.bottom(), top1.bottom());
  for (const char* name : {"Label54", "Label59", "Label70", "Label74"})
    EXPECT_NE(Label(name), nullptr);
  // These rows have no presence label at all, so findChild returns null for each.
  for (const char* name : {"Label55", "Label58", "Label71", "Label73"}) {
    EXPECT_EQ(window->findChild<QLabel*>(name), nullptr) << name;
  }

  // Exactly one top-level item, FILEREAD, with no submenu, so a click on it acts at once.
  const QList<QAction*> menu = window->menuBar()->actions();
  ASSERT_EQ(menu.size(), 1);
  EXPECT_EQ(menu.front()->objectName(), "FILEREAD");
  EXPECT_EQ(menu.front()->text().toStdString(), "ファイル読込");
  EXPECT_EQ(menu.front()->menu(), nullptr) << "the item acts when clicked";
}

struct TickCase {
  const char* box;
  // The existing comment marks the suffix; beeps counts the clicks expected for one tick, which is
  // zero for the last two boxes.
  const char* suffix;  // FILEMEI after the tick
  int beeps;
};

void PrintTo(const TickCase& tick, std::ostream* out) { *out << tick.box; }

// The window fixture is combined with a parameter so each box runs the same test against a freshly
// opened window.
class SuffixOnTick : public WindowTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(SuffixOnTick, TickingABoxBeepsAndPutsItsSuffixIntoTheOutputName) {
  OpenBoard();
  const TickCase& tick = GetParam();
  // Start-up beeps are cleared by OpenBoard, so only the tick's own beeps are counted below.
  Click(Box(tick.box));
  ASSERT_TRUE(Box(tick.box)->isChecked());
  EXPECT_EQ(Text("FILEMEI"), tick.suffix);
  // The output label is rebuilt from the new suffix as board_<suffix>.PDF.
  EXPECT_EQ(Text("Label75"), scratch.Path() + "/board_" + tick.suffix + ".PDF");
  EXPECT_EQ(window->plotOptions().nameSuffix, tick.suffix);
  EXPECT_EQ(beeper.beeps, Beeps(static_cast<std::size_t>(tick.beeps), kClick));

  // Unticking beeps (where ticking did) and leaves the suffix.
  Click(Box(tick.box));
  EXPECT_FALSE(Box(tick.box)->isChecked());
  EXPECT_EQ(Text("FILEMEI"), tick.suffix);
  EXPECT_EQ(beeper.beeps, Beeps(static_cast<std::size_t>(2 * tick.beeps), kClick));
}

// Boxes without a suffix of their own leave the default "FILE".
INSTANTIATE_TEST_SUITE_P(
    LayerBoxes, SuffixOnTick,
    ::testing::Values(TickCase{"Top3", "TOP3", 1}, TickCase{"Top12", "TOP12", 1},
                      TickCase{"Vdd1", "VDD1", 1}, TickCase{"Bot13", "BOT13", 1},
                      TickCase{"Gnd2", "GND2", 1}, TickCase{"Silk1A", "TOPSILK1", 1},
                      TickCase{"RegistA", "TOPREGIST", 1}, TickCase{"MetalU", "TOPMETAL", 1},
                      TickCase{"Hole", "HOLE", 1}, TickCase{"Silk2B", "BOTSILK2", 1},
                      TickCase{"MetalLB", "BOTMETAL", 1}, TickCase{"RATS", "RATSB", 1},
                      TickCase{"Cam", "FILE", 1}, TickCase{"Rute", "FILE", 1},
                      TickCase{"DATAA", "FILE", 1}, TickCase{"Work3B", "FILE", 1},
                      TickCase{"HCMTB", "FILE", 1}, TickCase{"Fill枠", "FILE", 0},
                      TickCase{"P角度", "FILE", 0}),
    [](const ::testing::TestParamInfo<TickCase>& tick) {
      // Test names may contain only ASCII letters, digits and underscores, so the two boxes with
      // Japanese names get ASCII names and the rest keep theirs.
      std::string name = tick.param.box;
      if (name == "Fill枠") return std::string("FillFrame");
      if (name == "P角度") return std::string("PAngle");
      return name;
    });

// OPT4 and NCIVH untick each other, as do OPT3 and LAYER_Check. The box clicked beeps, and so does
// the box it unticks.
TEST_F(WindowTest, PairedOptionsUntickEachOtherWithABeepForEachChange) {
  OpenBoard();
  // Holes are ticked at start-up; holes by layer unticks them.
  Click(Box("NCIVH"));
  EXPECT_TRUE(Box("NCIVH")->isChecked());
  EXPECT_FALSE(Box("OPT4")->isChecked());
  EXPECT_EQ(beeper.beeps, Beeps(2, kClick));

  beeper.beeps.clear();
  Click(Box("OPT4"));
  EXPECT_TRUE(Box("OPT4")->isChecked());
  EXPECT_FALSE(Box("NCIVH")->isChecked());
  EXPECT_EQ(beeper.beeps, Beeps(2, kClick));

  beeper.beeps.clear();
  Click(Box("OPT3"));  // nothing to untick: one beep
  EXPECT_TRUE(Box("OPT3")->isChecked());
  EXPECT_EQ(beeper.beeps, Beeps(1, kClick));

  beeper.beeps.clear();
  Click(Box("LAYER_Check"));
  EXPECT_TRUE(Box("LAYER_Check")->isChecked());
  EXPECT_FALSE(Box("OPT3")->isChecked());
  EXPECT_EQ(beeper.beeps, Beeps(2, kClick));

  beeper.beeps.clear();
  Click(Box("OPT3"));
  EXPECT_TRUE(Box("OPT3")->isChecked());
  EXPECT_FALSE(Box("LAYER_Check")->isChecked());
  EXPECT_EQ(beeper.beeps, Beeps(2, kClick));

  beeper.beeps.clear();
  Click(Box("NCIVH"));
  // The tick beeps twice (NCIVH on, OPT4 off) and the untick once, while OPT4 stays off: three
  // clicks in all.
  Click(Box("NCIVH"));  // unticking leaves holes unticked
  EXPECT_FALSE(Box("OPT4")->isChecked());
  EXPECT_FALSE(Box("NCIVH")->isChecked());
  EXPECT_EQ(beeper.beeps, Beeps(3, kClick));
}

TEST_F(WindowTest, TitleBlockBoxSetsItsFieldAndPlainOptionsOnlyBeep) {
  OpenBoard();
  // Two clicks on OBOE and three on the plain boxes give the five beeps, and none of them touches
  // the suffix.
  Click(Box("OBOE"));
  EXPECT_EQ(window->plotOptions().titleBlock, false);
  Click(Box("OBOE"));
  EXPECT_EQ(window->plotOptions().titleBlock, true);
  for (const char* name : {"OPT1", "OPT2", "METAL_CHK_OFF"}) Click(Box(name));
  EXPECT_FALSE(Box("OPT1")->isChecked());
  EXPECT_TRUE(Box("OPT2")->isChecked());
  EXPECT_TRUE(Box("METAL_CHK_OFF")->isChecked());
  EXPECT_EQ(beeper.beeps, Beeps(5, kClick));
  EXPECT_EQ(Text("FILEMEI"), "FILE");
}

TEST_F(WindowTest, DensityBoxComputesTheGridOnEveryClickWithoutABeep) {
  OpenBoard();
  int computed = 0;
  // Each click starts a computation that reports through DensityFinished, and WaitFor lets the
  // event loop run until the count reaches the expected value.
  QObject::connect(window.get(), &PlotWindow::DensityFinished, [&computed] { ++computed; });
  Click(Box("RATMITUDOBTN"));
  ASSERT_TRUE(WaitFor([&] { return computed == 1; }));
  Click(Box("RATMITUDOBTN"));
  ASSERT_TRUE(WaitFor([&] { return computed == 2; }));
  // The second click unticks the box but still recomputes the grid, and neither click beeps or
  // shows a message.
  EXPECT_FALSE(Box("RATMITUDOBTN")->isChecked());
  EXPECT_TRUE(beeper.beeps.empty());
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WindowTest, ScaleAboveTenBringsTheMessageAndResetsTheBoxToTwo) {
  OpenBoard();
  // Any scale above ten brings the message and sets the box to 2, which the options then follow.
  TypeOver(Edit("BAIRITU"), "11");
  EXPECT_EQ(messages.texts, std::vector<std::string>{kMessageBadScale});
  EXPECT_EQ(Text("BAIRITU"), "2");
  EXPECT_EQ(window->plotOptions().scale, 2);
  // At scale 2 the design is 100 x 60 mm and still fits A4 landscape.
  EXPECT_EQ(Text("Label9"), "A4 横");  // 100 x 60 mm still fits

  // Every edit is checked: clearing the box counts as 0.
  messages.texts.clear();
  Edit("BAIRITU")->selectAll();
  QTest::keyClick(Edit("BAIRITU"), Qt::Key_Backspace);
  // Clearing the box reads as 0, which is also rejected and reset to 2.
  EXPECT_EQ(messages.texts, std::vector<std::string>{kMessageBadScale});
  EXPECT_EQ(Text("BAIRITU"), "2");

  messages.texts.clear();
  TypeOver(Edit("BAIRITU"), "8");
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(window->plotOptions().scale, 8);
  // At scale 8 the design is 400 x 240 mm, which moves the paper to A3 landscape.
  EXPECT_EQ(Text("Label9"), "A3 横");  // 400 x 240 mm
}

TEST_F(WindowTest, OutputNameFollowsEveryKeystrokeAndTheWidthIsNotChecked) {
  OpenBoard();
  std::vector<std::string> shown;
  auto* suffix = Edit("FILEMEI");
  suffix->setFocus();
  suffix->selectAll();
  for (const char* key : {"a", "b", "表"}) {
    // The key is sent as text with an unknown key code, so a character such as 表 reaches the edit
    // the same way the ASCII letters do.
    QTest::sendKeyEvent(QTest::Click, suffix, Qt::Key_unknown, QString::fromUtf8(key),
                        Qt::NoModifier);
    shown.push_back(Text("Label75"));
  }
  const std::string stem = scratch.Path() + "/board_";
  EXPECT_EQ(shown, (std::vector<std::string>{stem + "a.PDF", stem + "ab.PDF", stem + "ab表.PDF"}));
  EXPECT_EQ(window->plotOptions().nameSuffix, "ab表");

  TypeOver(Edit("TextBox1"), "-0.5");
  // The width is taken as typed, negative or not, and text that is not a number reads as 0;
  // neither brings a message.
  EXPECT_EQ(window->plotOptions().singleLineWidthMm, -0.5);
  TypeOver(Edit("TextBox1"), "x");
  EXPECT_EQ(window->plotOptions().singleLineWidthMm, 0);
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WindowTest, ExitBeepsAndClosesTheWindow) {
  OpenBoard();
  ASSERT_TRUE(window->isVisible());
  // Exit beeps once and hides the window.
  QTest::mouseClick(Button("EXITFLG"), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(beeper.beeps, Beeps(1, kClick));
}

}  // namespace
}  // namespace laytint::testing
