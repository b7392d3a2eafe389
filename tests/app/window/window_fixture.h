#pragma once
// A window opened on small designs written to a scratch folder, with recording fakes for its
// beeps, messages and dialog, and the helpers that drive it as an operator would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/window/start_up.h"
#include "app/window/plot_window.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "app/window/fake_platform.h"

namespace laytint::testing {

// Lines on TOP1 (layer 1), SILK1A (33), layer 46 (group 16, mask 40000: present, no box)
// and a rats line (64); extents 50 x 30 mm.
inline constexpr std::string_view kBoardDesign =
    "ORVAL DESIGN\r\n"
    "#DATA\r\n"
    "LINE 1 0 0 1 80000000 2000 0 100000 100000 600000 400000\r\n"
    "LINE 16 0 0 0 80000000 1000 0 150000 150000 550000 150000\r\n"
    "LINE 16 0 0 0 40000 1000 0 200000 200000 300000 300000\r\n"
    "LINE 16 0 0 0 1 0 0 120000 120000 580000 380000\r\n"
    "LINE 16 0 0 0 1 0 0 130000 390000 590000 110000\r\n"
    "#RATS\r\n";

// One line on BOT1 (layer 17), 900 mm wide: an oversize page.
inline constexpr std::string_view kWideDesign =
    "ORVAL DESIGN\r\n"
    "#DATA\r\n"
    "LINE 1 0 0 1 8000 2000 0 0 0 9000000 1000000\r\n"
    "#RATS\r\n";

// Runs the window's events until `done` holds; false after a generous time.
inline bool WaitFor(const std::function<bool()>& done) {
  for (int waited = 0; waited < 30000; waited += 5) {
    if (done()) return true;
    QTest::qWait(5);
  }
  return done();
}

// Drags `urls` onto `target` and drops them there, as a file manager would.
inline void Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

class WindowTest : public ::testing::Test {
 public:
  // Starts the window on `path` as the first argument; the start-up beeps are kept.
  void Open(const std::string& path) {
    window = StartUp(path, Platform(), options);
    ASSERT_NE(window, nullptr);
  }

  void OpenBoard() {
    boardPath = scratch.Write("board.ORV", kBoardDesign);
    Open(boardPath);
    beeper.beeps.clear();
  }

  WindowPlatform Platform() { return {beeper, messages, files}; }

  QCheckBox* Box(const char* name) const { return Find<QCheckBox>(name); }
  QLabel* Label(const char* name) const { return Find<QLabel>(name); }
  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
  QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }

  template <class Widget>
  Widget* Find(const char* name) const {
    auto* widget = window->findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << "no control " << name;
    return widget;
  }

  // A mouse click on the box itself: its centre may lie right of its caption.
  static void Click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
  }

  // Selects the whole text, then types `keys` one by one.
  static void TypeOver(QLineEdit* edit, const char* keys) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(keys));
  }

  std::string Text(const char* name) const {
    if (auto* label = window->findChild<QLabel*>(QString::fromUtf8(name))) {
      return label->text().toStdString();
    }
    if (auto* edit = window->findChild<QLineEdit*>(QString::fromUtf8(name))) {
      return edit->text().toStdString();
    }
    return Find<QAbstractButton>(name)->text().toStdString();
  }

  int BeepsOf(int frequencyHz) const {
    int count = 0;
    for (const auto& beep : beeper.beeps) count += beep.first == frequencyHz ? 1 : 0;
    return count;
  }

  // Presses PDF save and waits until the save has ended.
  void SaveAndWait() {
    QTest::mouseClick(Button("PDFSAVE"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return !window->IsSaving(); }));
  }

  void WaitIdle() {
    ASSERT_TRUE(WaitFor([this] { return !window->IsBusy(); }));
  }

  ScratchDir scratch;
  RecordingBeeper beeper;
  RecordingMessageBoxes messages;
  ScriptedFileDialog files;
  PlotWindowOptions options{7};
  std::string boardPath;
  std::unique_ptr<PlotWindow> window;
};

}  // namespace laytint::testing
