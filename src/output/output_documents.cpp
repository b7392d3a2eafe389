/*
 * Makes the output documents for a set of page plans and sends each to its save files, then
 * finishes them together. The constructor takes one of four branches (a given document, one SVG
 * document per plan, one HTML document for the first plan, or one PDF with a page per plan) and
 * each branch fills documents_, paths_ and pages_ in step. FilesFor picks where a document's bytes
 * go, and the design's own file is refused as an output before any file is made. Finish completes
 * the documents in order, gathering their messages, and then commits the joint SVG files when this
 * object made that commit.
 */
#include "output/output_documents.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "pdf/pdf_document.h"
#include "plot/key_placement.h"
#include "plot/title_block.h"
#include "svg/svg_document.h"
#include "util/cp932.h"
#include "util/errors.h"

namespace laytint {

namespace {

// When the design's file last changed as it was opened, "YYYY-MM-DD HH:MM" in UTC (the same
// wherever the page is made); empty for a design held in memory.
std::string DesignDate(const DesignSource& source) {
  constexpr std::int64_t kNsPerSecond = 1000000000;
  const std::optional<FileStamp> stamp = StampOf(source);
  // A design held as bytes gets no date even when a stamp exists, and neither does a source
  // without a stamp.
  if (source.bytes || !stamp) return {};
  // Rounded down, towards the past, before 1970 too.
  std::int64_t seconds = stamp->modifiedNs / kNsPerSecond;
  // Division truncates towards zero, so a negative remainder means one second too many: modifiedNs
  // = -1 gives 0 / 1 and then -1, that is 1969-12-31 23:59.
  if (stamp->modifiedNs % kNsPerSecond < 0) --seconds;
  const auto modified = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // A time that gmtime_r cannot convert leaves the date empty instead of failing the page.
  if (::gmtime_r(&modified, &utc) == nullptr) return {};
  char text[32];
  // strftime gives 0 when the text does not fit; 32 bytes holds the 16 characters for a four-digit
  // year.
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &utc) == 0) return {};
  return text;
}

}  // namespace

HtmlFacts ViewerFactsOf(const PlotOptions& options, const PageSetup& page,
                        const DesignInUse& design, const DesignSource& source) {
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
  facts.boardPt = BoardOnPage(design.extents, page, options.DrawingScale(), options.mirror);
  facts.netNames = design.netNames;
  return facts;
}

std::string PageOutputPath(const std::string& outputPath, const std::string& pageName) {
  const std::size_t slash = outputPath.rfind('/');
  std::size_t dot = outputPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    dot = outputPath.size();
  }
  // "out/plot.svg" with page "TOP" gives "out/plot_TOP.svg"; a dot that comes before the last
  // slash, as in "dir.v2/plot", is not an extension, so the result is "dir.v2/plot_TOP".
  return outputPath.substr(0, dot) + "_" + pageName + outputPath.substr(dot);
}

OutputDocuments::OutputDocuments(const DocumentRequest& request, const std::vector<PagePlan>& plans,
                                 const PageSetup& page)
    : request_(request) {
  const std::string& outputPath = request.path;
  const CanvasStyle& style = request.style;
  JointCommit* commit = request.commit;
  // Checked only when writing to disk (no descriptor), with a design given whose bytes are not
  // held in memory.
  const auto checkNotDesign = [&](const std::string& path) {
    const DesignSource* design = request.design;
    if (request.descriptor < 0 && design != nullptr && !design->bytes &&
        IsSameFile(path, design->path)) {
      throw OutputIsDesignError(path, design->path);
    }
  };
  if (request.document != nullptr) {
    OutputDocument* document = request.document;
    documents_.push_back(document);
    paths_.push_back(outputPath);
    // A given document with fewer pages than plans draws only as many plans as it has pages.
    for (std::size_t i = 0; i < std::min(plans.size(), document->PageCount()); ++i) {
      pages_.push_back(PageToDraw{&plans[i], &document->Page(i), document->Segments(i), document});
    }
  } else if (request.format == OutputFormat::Svg) {
    // SVG holds one page: a file for each, named after its page when there are several. Every
    // name is checked before the first file is made.
    std::vector<SaveFiles*> pageFiles;
    // All paths are checked and their save files made before any SvgDocument exists, so a refused
    // name stops the run with no page started.
    for (const PagePlan& plan : plans) {
      const std::string path =
          request.namedPages ? PageOutputPath(outputPath, plan.name) : outputPath;
      checkNotDesign(path);
      pageFiles.push_back(&FilesFor(path));
      paths_.push_back(path);
    }
    // Without a caller's commit, a private JointCommit makes the SVG files of all pages take their
    // names together at Finish.
    if (commit == nullptr) {
      joint_ = std::make_unique<JointCommit>();
      commit = joint_.get();
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
      auto& document = madeDocuments_.emplace_back(
          std::make_unique<SvgDocument>(commit->Add(*pageFiles[i]), page, style, request.font));
      documents_.push_back(document.get());
      pages_.push_back(
          PageToDraw{&plans[i], &document->Page(), document->Segments(), document.get()});
    }
  } else if (request.format == OutputFormat::Html) {
    // One page: its layers are switched on and off in the viewer.
    checkNotDesign(outputPath);
    SaveFiles& files = FilesFor(outputPath);
    auto& document = madeDocuments_.emplace_back(
        std::make_unique<HtmlDocument>(commit != nullptr ? commit->Add(files) : files, page, style,
                                       request.viewer != nullptr ? *request.viewer : HtmlFacts{},
                                       HtmlPageFont{request.font, request.fontWhereNeeded}));
    documents_.push_back(document.get());
    paths_.push_back(outputPath);
    // Only the first plan is drawn; with no plans, pages_ stays empty.
    if (!plans.empty()) {
      pages_.push_back(
          PageToDraw{&plans.front(), &document->Page(), document->Segments(), document.get()});
    }
  } else {
    checkNotDesign(outputPath);
    PdfLayout layout;
    layout.compress = request.compress;
    layout.threads = request.threads;
    layout.font = request.font;
    // Page names are passed only for named pages; otherwise the PDF gets none.
    if (request.namedPages) {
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

OutputDocuments::~OutputDocuments() = default;

// Where a document's files go: the request's, the descriptor's, or the disk's (whose making
// checks the output's name and refuses what may not be written).
SaveFiles& OutputDocuments::FilesFor(const std::string& path) {
  // Given files take precedence over a descriptor, and the disk comes last; given files are shared
  // by every path.
  if (request_.files != nullptr) return *request_.files;
  if (request_.descriptor >= 0) {
    return *madeFiles_.emplace_back(
        std::make_unique<StreamSaveFiles>(request_.workFolder, request_.descriptor));
  }
  return *madeFiles_.emplace_back(std::make_unique<DiskSaveFiles>(request_.workFolder, path));
}

std::vector<std::string> OutputDocuments::Finish(const std::function<void()>& checkCancel) {
  std::vector<std::string> messages;
  for (OutputDocument* document : documents_) {
    const std::vector<std::string> more = document->Finish(checkCancel);
    messages.insert(messages.end(), more.begin(), more.end());
  }
  // Documents finish before the commit, so anything thrown by checkCancel or a Finish leaves the
  // joint files uncommitted.
  if (joint_) joint_->CommitAll();
  return messages;
}

}  // namespace laytint
