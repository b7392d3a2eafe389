#include "app/window/plot_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <exception>

#include "app/design_path.h"
#include "app/plot_job.h"
#include "app/window/design_loading.h"
#include "layers/layer_table.h"
#include "util/messages.h"
#include "util/number_text.h"

namespace laytint {
namespace {

// Thrown from a progress report once the window closes, to end the work early. Not an
// std::exception, so that no error handler on the way mistakes it for a failure.
struct WorkCancelled {};

constexpr double kDefaultWidthMm = 0.0001;  // single-line width in use after a re-open
constexpr const char* kResetScaleText = "2";
constexpr double kResetScale = 2;  // 2, not the start-up value 1
constexpr int kProgressSteps = 1000;
// Labels at least this tall hold two lines (the paths); the others are one line, centred.
constexpr int kTwoLineLabelTwips = 300;
constexpr int kWorkerThreads = 4;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString PathText(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The option boxes by their controls' names, each where the window keeps it.
struct OptionBoxName {
  std::string_view name;
  QCheckBox* PlotWindow::OptionBoxes::*box;
};
constexpr OptionBoxName kOptionBoxNames[] = {
    {"OPT1", &PlotWindow::OptionBoxes::solid},
    {"OPT2", &PlotWindow::OptionBoxes::mirror},
    {"OPT3", &PlotWindow::OptionBoxes::netColours},
    {"LAYER_Check", &PlotWindow::OptionBoxes::layerColours},
    {"OPT4", &PlotWindow::OptionBoxes::holes},
    {"NCIVH", &PlotWindow::OptionBoxes::holesByFirstLayer},
    {"RATMITUDOBTN", &PlotWindow::OptionBoxes::densityMap},
    {"OBOE", &PlotWindow::OptionBoxes::titleBlock},
    {"METAL_CHK_OFF", &PlotWindow::OptionBoxes::noMetalMaskCheck},
};

// What each option box sets in the options when a save takes them, in one place. Applied in
// this order: holes by layer win over plain holes.
struct OptionBoxEffect {
  QCheckBox* PlotWindow::OptionBoxes::*box;
  void (*apply)(PlotOptions& options, bool ticked);
};
using Boxes = PlotWindow::OptionBoxes;
constexpr OptionBoxEffect kOptionBoxEffects[] = {
    {&Boxes::solid,
     [](PlotOptions& o, bool t) { o.display = t ? Display::Solid : Display::Outline; }},
    {&Boxes::mirror, [](PlotOptions& o, bool t) { o.mirror = t; }},
    {&Boxes::netColours,
     [](PlotOptions& o, bool t) {
       if (t) o.colouring = Colouring::NetColours;
     }},
    {&Boxes::layerColours,
     [](PlotOptions& o, bool t) {
       if (t) o.colouring = Colouring::LayerColours;
     }},
    {&Boxes::holes, [](PlotOptions& o, bool t) { o.holes = t ? HoleMarks::All : HoleMarks::None; }},
    {&Boxes::holesByFirstLayer,
     [](PlotOptions& o, bool t) {
       if (t) o.holes = HoleMarks::ByFirstLayer;
     }},
    {&Boxes::densityMap, [](PlotOptions& o, bool t) { o.densityMap = t; }},
    {&Boxes::noMetalMaskCheck, [](PlotOptions& o, bool t) { o.metalMaskCheck = !t; }},
};

}  // namespace

struct PlotWindow::SaveTask {
  DesignInUse design;
  PlotOptions options;
  std::shared_future<std::shared_ptr<const DensityGrid>> density;  // when the density box is ticked
  std::uint64_t seed = 0;
  std::optional<PlotOutcome> outcome;
  std::string error;
  bool cancelled = false;
};

struct PlotWindow::LoadTask {
  std::string path;
  NetColourNumbers previousNetColours;
  std::uint64_t generation = 0;
  LoadedDesign loaded;
  bool cancelled = false;
};

PlotWindow::PlotWindow(DesignInUse design, WindowPlatform platform, PlotWindowOptions options,
                       QWidget* parent)
    : QMainWindow(parent), platform_(platform), options_(options), design_(std::move(design)) {
  workers_.setMaxThreadCount(kWorkerThreads);
  setWindowTitle(FromUtf8(kWindowCaption));
  // Fixed single border: a close box, no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  setFont(QFont(QString::fromUtf8(kFontFamily), kFontPoints));
  BuildControls();
  ConnectHandlers();
  Initialise();
}

PlotWindow::~PlotWindow() {
  cancelled_->store(true);
  workers_.waitForDone();
}

void PlotWindow::BuildControls() {
  auto* fileRead = menuBar()->addAction(FromUtf8(kFileReadCaption));
  fileRead->setObjectName(QStringLiteral("FILEREAD"));
  connect(fileRead, &QAction::triggered, this, [this] { ReopenByDialog(); });

  auto* client = new QWidget(this);
  setCentralWidget(client);
  const double dpi = screen()->logicalDotsPerInch();
  client->setFixedSize(TwipsToPixels(kClientWidthTwips, dpi),
                       TwipsToPixels(kClientHeightTwips, dpi));
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // the window takes the client's size

  // Presence labels first: the boxes beside them lie above them.
  for (const LayerBoxEntry& entry : kLayerBoxes) {
    auto* label = new QLabel(QStringLiteral("*"), client);
    label->setObjectName(QStringLiteral("Label%1").arg(PresenceLabelNumber(entry.number)));
    label->setGeometry(TwipsToPixels(PresenceLabelPlace(entry), dpi));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    presenceLabels_[entry.number] = label;
  }

  for (const ControlEntry& entry : kFormControls) {
    QWidget* widget = nullptr;
    const QString caption = FromUtf8(entry.caption);
    switch (entry.kind) {
      case ControlKind::Label: {
        auto* label = new QLabel(caption, client);
        if (entry.place.height >= kTwoLineLabelTwips) {
          label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
          label->setWordWrap(true);
        } else {
          label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        widget = label;
        break;
      }
      case ControlKind::TextBox: {
        auto* box = new QLineEdit(caption, client);
        box->setAcceptDrops(false);  // a dropped file goes to the window
        widget = box;
        break;
      }
      case ControlKind::CheckBox:
        widget = new QCheckBox(caption, client);
        break;
      case ControlKind::Button:
        widget = new QPushButton(caption, client);
        break;
      case ControlKind::Line: {
        auto* line = new QFrame(client);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        widget = line;
        break;
      }
    }
    widget->setObjectName(FromUtf8(entry.name));
    QRect place = TwipsToPixels(entry.place, dpi);
    if (entry.kind == ControlKind::Line) place.setHeight(2);
    widget->setGeometry(place);
  }

  for (const LayerBoxEntry& entry : kLayerBoxes) {
    auto* box = new QCheckBox(FromUtf8(entry.caption), client);
    box->setObjectName(FromUtf8(entry.name));
    box->setGeometry(TwipsToPixels(LayerBoxPlace(entry), dpi));
    layerBoxes_.emplace_back(&entry, box);
  }

  progress_ = new QProgressBar(client);
  progress_->setObjectName(QStringLiteral("Progress"));
  progress_->setGeometry(TwipsToPixels(kProgressPlace, dpi));
  progress_->setRange(0, kProgressSteps);
  progress_->setTextVisible(false);
  progress_->hide();

  designPathLabel_ = client->findChild<QLabel*>(QStringLiteral("Label4"));
  pageLabel_ = client->findChild<QLabel*>(QStringLiteral("Label9"));
  outputPathLabel_ = client->findChild<QLabel*>(QStringLiteral("Label75"));
  singleLineWidth_ = client->findChild<QLineEdit*>(QStringLiteral("TextBox1"));
  scale_ = client->findChild<QLineEdit*>(QStringLiteral("BAIRITU"));
  suffix_ = client->findChild<QLineEdit*>(QStringLiteral("FILEMEI"));
  pdfSave_ = client->findChild<QPushButton*>(QStringLiteral("PDFSAVE"));
  exitButton_ = client->findChild<QPushButton*>(QStringLiteral("EXITFLG"));
  for (const OptionBoxName& entry : kOptionBoxNames) {
    optionBoxes_.*entry.box = client->findChild<QCheckBox*>(FromUtf8(entry.name));
  }
}

// A check box's handler runs whenever its value changes, from a click or from code, as the
// interlocks rely on.
void PlotWindow::ConnectHandlers() {
  for (const auto& [entry, box] : layerBoxes_) {
    if (entry->click == LayerClick::Ignored) continue;  // the tick is only read by a save
    connect(box, &QCheckBox::toggled, this, [this, entry](bool ticked) {
      ClickBeep();
      if (ticked && entry->click == LayerClick::Suffix) suffix_->setText(FromUtf8(entry->suffix));
    });
  }

  const OptionBoxes& boxes = optionBoxes_;
  for (QCheckBox* box : {boxes.solid, boxes.mirror, boxes.noMetalMaskCheck}) {
    connect(box, &QCheckBox::toggled, this, [this] { ClickBeep(); });
  }
  // Net colours and layer colours exclude each other, and so do holes and holes by layer.
  connect(boxes.netColours, &QCheckBox::toggled, this, [this](bool ticked) {
    ClickBeep();
    if (ticked) optionBoxes_.layerColours->setChecked(false);
  });
  connect(boxes.layerColours, &QCheckBox::toggled, this, [this](bool ticked) {
    ClickBeep();
    if (ticked) optionBoxes_.netColours->setChecked(false);
  });
  const auto holesExclude = [this](QCheckBox* other) {
    ClickBeep();
    if (optionBoxes_.holes->isChecked() && optionBoxes_.holesByFirstLayer->isChecked()) {
      other->setChecked(false);
    }
  };
  connect(boxes.holes, &QCheckBox::toggled, this,
          [this, holesExclude] { holesExclude(optionBoxes_.holesByFirstLayer); });
  connect(boxes.holesByFirstLayer, &QCheckBox::toggled, this,
          [this, holesExclude] { holesExclude(optionBoxes_.holes); });
  connect(boxes.titleBlock, &QCheckBox::toggled, this, [this](bool ticked) {
    ClickBeep();
    plotOptions_.titleBlock = ticked;
  });
  // No beep: every click, ticking or unticking, computes the grid afresh.
  connect(boxes.densityMap, &QCheckBox::toggled, this, [this] { StartDensity(); });

  connect(singleLineWidth_, &QLineEdit::textChanged, this, [this](const QString& text) {
    plotOptions_.singleLineWidthMm =
        ReadDecimal(text.toStdString());  // not checked: 0 and below too
  });
  connect(scale_, &QLineEdit::textChanged, this, &PlotWindow::OnScaleChanged);
  connect(suffix_, &QLineEdit::textChanged, this, [this](const QString& text) {
    plotOptions_.nameSuffix = text.toStdString();
    ShowOutputName();
  });
  connect(pdfSave_, &QPushButton::clicked, this, [this] { StartSave(); });
  connect(exitButton_, &QPushButton::clicked, this, [this] {
    ClickBeep();
    close();
  });
}

void PlotWindow::Initialise() {
  suffix_->setText(QStringLiteral("FILE"));
  designPathLabel_->setText(PathText(design_.path.designPath));
  singleLineWidth_->setText(QStringLiteral("0.0001"));
  scale_->setText(QStringLiteral("1"));
  // Each tick counts as a click: four beeps, and the title block box's handler sets its field.
  optionBoxes_.titleBlock->setChecked(true);
  for (const auto& [entry, box] : layerBoxes_) {
    if (entry->layer == "OUTLB") box->setChecked(true);
  }
  optionBoxes_.solid->setChecked(true);
  optionBoxes_.holes->setChecked(true);
  ShowPresenceMarks();
}

void PlotWindow::ClickBeep() { platform_.beeper.Beep(kClickBeepHz, kBeepMs); }

// Runs on every edit, so an intermediate text counts: clearing the box brings the message.
void PlotWindow::OnScaleChanged(const QString& text) {
  plotOptions_.scale = ReadDecimal(text.toStdString());
  if (plotOptions_.scale > kMaxScale || plotOptions_.scale <= 0) {
    platform_.messages.Show(this, FromUtf8(kMessageBadScale));
    scale_->setText(QString::fromLatin1(kResetScaleText));  // its handler accepts 2
    plotOptions_.scale = kResetScale;
  }
  ShowPage();
}

void PlotWindow::ShowPage() {
  page_ = SetUpPage(design_.extents, plotOptions_.scale);
  pageLabel_->setText(FromUtf8(page_.paperLabel));
}

void PlotWindow::ShowOutputName() {
  outputPathLabel_->setText(PathText(OutputPath(design_.path, plotOptions_.nameSuffix)));
}

void PlotWindow::ShowPresenceMarks() {
  for (auto& [number, label] : presenceLabels_) label->clear();
  // Layer numbers without a box (45..48, 61..63) and 65, an unknown group and mask, have no
  // label: their flags show nothing.
  for (auto& [number, label] : presenceLabels_) {
    if (design_.presence.IsSet(number)) label->setText(QStringLiteral("*"));
  }
}

PlotOptions PlotWindow::TakeSaveSettings() const {
  PlotOptions options = plotOptions_;
  std::vector<std::string_view> ticked;
  for (const auto& [entry, box] : layerBoxes_) {
    if (box->isChecked()) ticked.push_back(entry->layer);
  }
  options.layers = InDrawingOrder(ticked);
  for (const OptionBoxEffect& effect : kOptionBoxEffects) {
    effect.apply(options, (optionBoxes_.*effect.box)->isChecked());
  }
  return options;
}

// ---- save -------------------------------------------------------------------------------

void PlotWindow::StartSave() {
  if (saving_) return;
  platform_.beeper.Beep(kSaveStartBeepHz, kBeepMs);
  pdfSave_->setText(FromUtf8(kSavingCaption));
  pdfSave_->setEnabled(false);
  saving_ = true;

  // Everything the save reads is taken now; later edits and re-opens leave it alone.
  auto task = std::make_shared<SaveTask>();
  task->design = design_;
  task->options = TakeSaveSettings();
  if (task->options.densityMap) task->density = density_;
  task->seed = options_.seed ? *options_.seed : ClockSeed();
  ShowProgress(Work::Save, 0);

  workers_.start([this, task, progress = ProgressFor(Work::Save)] {
    try {
      std::shared_ptr<const DensityGrid> grid;
      if (task->density.valid()) grid = task->density.get();  // waits for a running computation
      PlotJob job;
      job.design = task->design.Source();
      job.loaded = &task->design;
      job.options = task->options;
      // A density map whose computation failed is left out, as the box's own message said.
      job.density = grid ? grid : std::make_shared<const DensityGrid>();
      job.seed = task->seed;
      job.progress = progress;
      task->outcome = RunPlotJob(job);
    } catch (const WorkCancelled&) {
      task->cancelled = true;
    } catch (const std::exception& error) {
      task->error = error.what();
    }
    QMetaObject::invokeMethod(
        this, [this, task] { FinishSave(*task); }, Qt::QueuedConnection);
  });
}

void PlotWindow::FinishSave(const SaveTask& task) {
  if (task.outcome) {
    for (const std::string& message : task.outcome->messages) {
      platform_.messages.Show(this, FromUtf8(message));
    }
    if (task.outcome->keyWithoutColours) {
      platform_.messages.Show(this, FromUtf8(kMessageKeyWithoutColours));
    }
  }
  if (!task.error.empty()) platform_.messages.Show(this, FromUtf8(task.error));
  platform_.beeper.Beep(kSaveEndBeepHz, kBeepMs);
  pdfSave_->setEnabled(true);
  pdfSave_->setText(FromUtf8(kSavedCaption));
  saving_ = false;
  HideProgressWhenIdle();
  emit SaveFinished();
}

// ---- re-open ----------------------------------------------------------------------------

void PlotWindow::ReopenByDialog() {
  plotOptions_.singleLineWidthMm = kDefaultWidthMm;  // TextBox1 keeps showing its text
  // designPath is not emptied first: a cancel loads the current file again.
  const std::optional<std::string> chosen = ChooseDesignFile(platform_.files);
  StartLoad(chosen ? *chosen : design_.path.designPath);
}

void PlotWindow::ReopenByDrop(const std::string& designPath) {
  plotOptions_.singleLineWidthMm = kDefaultWidthMm;
  StartLoad(designPath);
}

void PlotWindow::StartLoad(const std::string& designPath) {
  auto task = std::make_shared<LoadTask>();
  task->path = designPath;
  task->previousNetColours = design_.netColours;
  task->generation = ++loadGeneration_;
  ++loadsRunning_;
  ShowProgress(Work::Load, 0);
  workers_.start([this, task, progress = ProgressFor(Work::Load)] {
    try {
      task->loaded = LoadDesignOrEmpty(task->path, task->previousNetColours, progress);
    } catch (const WorkCancelled&) {
      task->cancelled = true;
    }
    QMetaObject::invokeMethod(
        this, [this, task] { FinishLoad(*task); }, Qt::QueuedConnection);
  });
}

void PlotWindow::FinishLoad(const LoadTask& task) {
  --loadsRunning_;
  HideProgressWhenIdle();
  if (task.cancelled || task.generation != loadGeneration_) {
    if (loadsRunning_ == 0) emit ReopenFinished();
    return;
  }
  design_ = task.loaded.design;  // every choice in the window stays as it is
  designPathLabel_->setText(PathText(design_.path.designPath));
  platform_.beeper.Beep(kReopenBeepHz, kBeepMs);
  platform_.beeper.Beep(kReopenBeepHz, kBeepMs);
  ShowPage();
  ShowPresenceMarks();
  ShowOutputName();
  if (!task.loaded.error.empty()) platform_.messages.Show(this, FromUtf8(task.loaded.error));
  emit ReopenFinished();
}

// ---- rats density -----------------------------------------------------------------------

void PlotWindow::StartDensity() {
  auto promise = std::make_shared<std::promise<std::shared_ptr<const DensityGrid>>>();
  density_ = promise->get_future().share();
  ++densityRunning_;
  ShowProgress(Work::Density, 0);
  workers_.start([this, promise, design = design_, progress = ProgressFor(Work::Density)] {
    std::shared_ptr<const DensityGrid> grid;
    std::string error;
    try {
      grid = ComputeDensity(design, progress);
    } catch (const WorkCancelled&) {
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    promise->set_value(grid);  // a save waiting for the grid goes on
    QMetaObject::invokeMethod(
        this, [this, error] { FinishDensity(error); }, Qt::QueuedConnection);
  });
}

void PlotWindow::FinishDensity(const std::string& error) {
  --densityRunning_;
  HideProgressWhenIdle();
  if (!error.empty()) platform_.messages.Show(this, FromUtf8(error));
  emit DensityFinished();
}

// ---- progress ---------------------------------------------------------------------------

ProgressFn PlotWindow::ProgressFor(Work work) {
  auto shown = std::make_shared<std::atomic<int>>(-1);
  return [this, work, shown, cancelled = cancelled_](std::uint64_t done, std::uint64_t total) {
    if (cancelled->load()) throw WorkCancelled{};
    const int permille =
        total == 0 ? 0 : static_cast<int>(std::min(done, total) * kProgressSteps / total);
    if (shown->exchange(permille) == permille) return;
    QMetaObject::invokeMethod(
        this, [this, work, permille] { ShowProgress(work, permille); }, Qt::QueuedConnection);
  };
}

void PlotWindow::ShowProgress(Work work, int permille) {
  if (saving_ && work != Work::Save) return;  // the save's progress has the bar
  progress_->setValue(permille);
  progress_->show();
}

void PlotWindow::HideProgressWhenIdle() {
  if (!IsBusy()) progress_->hide();
}

// ---- drops and closing --------------------------------------------------------------------

void PlotWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PlotWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The first file of the drop; the others are ignored, and a drop without a file does nothing.
void PlotWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  ReopenByDrop(QFile::encodeName(urls.front().toLocalFile()).toStdString());
}

// Closing ends the program: work still running is cancelled (a save leaves no partial file
// and an earlier output as it was).
void PlotWindow::closeEvent(QCloseEvent* event) {
  cancelled_->store(true);
  event->accept();
}

}  // namespace laytint
