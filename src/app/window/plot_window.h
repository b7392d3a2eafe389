#pragma once
// PlotWindow, the program's one window: the design file in use, the presence marks of its
// layers, the layer and option boxes, scale, single-line width and output-name suffix, and
// the "PDF save" and "EXIT" buttons; its menu item and its drop target re-open a design.
//
// Handlers run on the window's thread. A save, a re-open's load and a density computation
// run on threads of their own, each on a copy of what it needs taken when it starts, so the
// window stays usable and later edits, re-opens or clicks do not disturb them.
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QThreadPool>

#include "app/plot_job.h"
#include "app/window/platform.h"
#include "app/window/window_layout.h"
#include "design/design_in_use.h"
#include "draw/page_setup.h"
#include "draw/plot_options.h"
#include "util/progress.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace laytint {

struct PlotWindowOptions {
  // Seeds the density stars' shapes of every save; the clock when empty.
  std::optional<std::uint64_t> seed;
};

class PlotWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // `design`: what start-up loaded (or its placeholder when the file could not be read).
  PlotWindow(DesignInUse design, WindowPlatform platform, PlotWindowOptions options = {},
             QWidget* parent = nullptr);
  ~PlotWindow() override;  // cancels background work and waits for it

  // Clears every presence label, then marks those of the layers present in the design.
  void ShowPresenceMarks();

  // Re-open from the menu: the dialog, then the chosen file (the current one on cancel).
  void ReopenByDialog();
  // Re-open from a drop: the given file.
  void ReopenByDrop(const std::string& designPath);

  const DesignInUse& design() const { return design_; }
  // The options that follow the text boxes and the title block box as they are edited.
  const PlotOptions& plotOptions() const { return plotOptions_; }
  // Every control's part of the options, as a save takes them when it starts.
  PlotOptions TakeSaveSettings() const;
  const PageSetup& page() const { return page_; }
  bool IsSaving() const { return saving_; }
  // Whether a save, a load or a density computation still runs.
  bool IsBusy() const { return saving_ || loadsRunning_ > 0 || densityRunning_ > 0; }

 signals:
  void SaveFinished();
  void ReopenFinished();
  void DensityFinished();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public:
  // The option boxes, by what each sets.
  struct OptionBoxes {
    QCheckBox* solid = nullptr;       // solid display, else wide tracks as outlines
    QCheckBox* mirror = nullptr;      // mirror image, bottom view
    QCheckBox* netColours = nullptr;  // excludes layer colours
    QCheckBox* layerColours = nullptr;
    QCheckBox* holes = nullptr;  // every hole; excludes holes by first layer
    QCheckBox* holesByFirstLayer = nullptr;
    QCheckBox* densityMap = nullptr;  // a click computes the grid afresh
    QCheckBox* titleBlock = nullptr;
    QCheckBox* noMetalMaskCheck = nullptr;  // leaves out the metal-mask check crosses
  };

 private:
  struct SaveTask;
  struct LoadTask;
  enum class Work { Save, Load, Density };

  void BuildControls();
  void ConnectHandlers();
  void Initialise();

  void ClickBeep();
  void OnScaleChanged(const QString& text);
  void ShowOutputName();
  void ShowPage();

  void StartSave();
  void FinishSave(const SaveTask& task);
  void StartLoad(const std::string& designPath);
  void FinishLoad(const LoadTask& task);
  void StartDensity();
  void FinishDensity(const std::string& error);

  ProgressFn ProgressFor(Work work);
  void ShowProgress(Work work, int permille);
  void HideProgressWhenIdle();

  WindowPlatform platform_;
  PlotWindowOptions options_;
  DesignInUse design_;
  PlotOptions plotOptions_;
  PageSetup page_;
  // The grid of the last click on the density box, possibly still being computed; null when the
  // computation failed.
  std::shared_future<std::shared_ptr<const DensityGrid>> density_;

  QLabel* designPathLabel_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QLabel* outputPathLabel_ = nullptr;
  QLineEdit* singleLineWidth_ = nullptr;
  QLineEdit* scale_ = nullptr;
  QLineEdit* suffix_ = nullptr;
  QPushButton* pdfSave_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  OptionBoxes optionBoxes_;
  std::vector<std::pair<const LayerBoxEntry*, QCheckBox*>> layerBoxes_;
  std::map<int, QLabel*> presenceLabels_;  // by layer number

  bool saving_ = false;
  int loadsRunning_ = 0;
  int densityRunning_ = 0;
  std::uint64_t loadGeneration_ = 0;  // a later re-open supersedes an earlier one
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  QThreadPool workers_;
};

}  // namespace laytint
