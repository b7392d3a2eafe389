#include "app/plot_outputs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "html/html_document.h"
#include "pdf/pdf_document.h"
#include "plot/title_block.h"
#include "svg/svg_document.h"
#include "util/cp932.h"
#include "util/errors.h"

namespace laytint {

namespace {

// When the design's file last changed, "YYYY-MM-DD HH:MM" in UTC (the same wherever the page
// is made), as the open file's stamp tells: the date of the version drawn, even when another
// file has taken its name since. Empty for a design held in memory.
std::string DesignDate(const DesignSource& source) {
  constexpr std::int64_t kNsPerSecond = 1000000000;
  const std::optional<FileStamp> stamp = StampOf(source);
  if (source.bytes || !stamp) return {};
  // Rounded down, towards the past, before 1970 too.
  std::int64_t seconds = stamp->modifiedNs / kNsPerSecond;
  if (stamp->modifiedNs % kNsPerSecond < 0) --seconds;
  const auto modified = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (::gmtime_r(&modified, &utc) == nullptr) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &utc) == 0) return {};
  return text;
}

// What the HTML viewer's header tells.
HtmlFacts ViewerFacts(const PlotOptions& options, const PageSetup& page, const DesignInUse& design,
                      const DesignSource& source) {
  HtmlFacts facts;
  const std::string& path = design.path.designPath;
  const std::size_t slash = path.rfind('/');
  facts.design = FileNameToUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
  facts.date = DesignDate(source);
  facts.caption = TitleCaption(options.nameSuffix, options.mirror, options.scale, page.paperLabel);
  facts.scale = options.scale;
  facts.pointsPerMm = options.PointsPerMm();
  facts.mirror = options.mirror;
  facts.layers = options.layers;
  facts.netNames = design.netNames;
  return facts;
}

}  // namespace

std::string PageOutputPath(const std::string& outputPath, const std::string& pageName) {
  const std::size_t slash = outputPath.rfind('/');
  std::size_t dot = outputPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    dot = outputPath.size();
  }
  return outputPath.substr(0, dot) + "_" + pageName + outputPath.substr(dot);
}

PlotOutputs::PlotOutputs(const PlotJob& job, const std::vector<PagePlan>& plans,
                         const PageSetup& page, const DesignInUse& design,
                         const DesignSource& openSource, const std::string& outputPath,
                         EmbeddedFont* font, const HtmlDiffFacts* diff, JointCommit* commit)
    : job_(job), design_(design) {
  const PlotOptions& options = job.options;
  const CanvasStyle style{options.DrawingScale(), options.mirror, options.Solid()};
  const DesignSource& source = design.Source();
  const bool toDescriptor = job.outputDescriptor >= 0;
  const auto checkNotDesign = [&](const std::string& path) {
    if (!toDescriptor && !source.bytes && IsSameFile(path, source.path)) {
      throw OutputIsDesignError(path, source.path);
    }
  };
  if (job.document != nullptr) {
    documents_.push_back(job.document);
    paths_.push_back(outputPath);
    for (std::size_t i = 0; i < std::min(plans.size(), job.document->PageCount()); ++i) {
      pages_.push_back(
          PageToDraw{&plans[i], &job.document->Page(i), job.document->Segments(i), job.document});
    }
  } else if (job.format == OutputFormat::Svg) {
    // SVG holds one page: a file for each, named after its page when there are several. Every
    // name is checked before the first file is made.
    const bool perLayer = options.pages == Pages::PerLayer;
    std::vector<SaveFiles*> pageFiles;
    for (const PagePlan& plan : plans) {
      const std::string path = perLayer ? PageOutputPath(outputPath, plan.name) : outputPath;
      checkNotDesign(path);
      pageFiles.push_back(&FilesFor(path));
      paths_.push_back(path);
    }
    if (commit == nullptr) {
      joint_ = std::make_unique<JointCommit>();
      commit = joint_.get();
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
      auto& document = madeDocuments_.emplace_back(
          std::make_unique<SvgDocument>(commit->Add(*pageFiles[i]), page, style, font));
      documents_.push_back(document.get());
      pages_.push_back(
          PageToDraw{&plans[i], &document->Page(), document->Segments(), document.get()});
    }
  } else if (job.format == OutputFormat::Html) {
    // One page: its layers are switched on and off in the viewer.
    checkNotDesign(outputPath);
    HtmlFacts facts = ViewerFacts(options, page, design, openSource);
    if (diff != nullptr) {
      facts.design = FileNameToUtf8(diff->oldDesign) + " → " + FileNameToUtf8(diff->newDesign);
      facts.diff = *diff;
    }
    SaveFiles& files = FilesFor(outputPath);
    auto& document = madeDocuments_.emplace_back(std::make_unique<HtmlDocument>(
        commit != nullptr ? commit->Add(files) : files, page, style, std::move(facts)));
    documents_.push_back(document.get());
    paths_.push_back(outputPath);
    if (!plans.empty()) {
      pages_.push_back(
          PageToDraw{&plans.front(), &document->Page(), document->Segments(), document.get()});
    }
  } else {
    checkNotDesign(outputPath);
    PdfLayout layout;
    layout.compress = job.compress;
    layout.threads = job.threads;
    layout.font = font;
    if (options.pages == Pages::PerLayer) {
      for (const PagePlan& plan : plans) layout.pageNames.push_back(plan.name);
    }
    SaveFiles& files = FilesFor(outputPath);
    auto& document = madeDocuments_.emplace_back(std::make_unique<PdfDocument>(
        commit != nullptr ? commit->Add(files) : files, page, style, layout));
    documents_.push_back(document.get());
    paths_.push_back(outputPath);
    for (std::size_t i = 0; i < plans.size(); ++i) {
      pages_.push_back(
          PageToDraw{&plans[i], &document->Page(i), document->Segments(i), document.get()});
    }
  }
}

PlotOutputs::~PlotOutputs() = default;

// Where a document's files go: the job's, the descriptor's, or the disk's (whose making checks
// the output's name and refuses what may not be written).
SaveFiles& PlotOutputs::FilesFor(const std::string& path) {
  if (job_.files != nullptr) return *job_.files;
  if (job_.outputDescriptor >= 0) {
    return *madeFiles_.emplace_back(
        std::make_unique<StreamSaveFiles>(design_.path.designFolder, job_.outputDescriptor));
  }
  return *madeFiles_.emplace_back(
      std::make_unique<DiskSaveFiles>(design_.path.designFolder, path));
}

std::vector<std::string> PlotOutputs::Finish(const std::function<void()>& checkCancel) {
  std::vector<std::string> messages;
  for (OutputDocument* document : documents_) {
    const std::vector<std::string> more = document->Finish(checkCancel);
    messages.insert(messages.end(), more.begin(), more.end());
  }
  if (joint_) joint_->CommitAll();
  return messages;
}

}  // namespace laytint
