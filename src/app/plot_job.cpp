#include "app/plot_job.h"

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/design_path.h"
#include "app/load_design.h"
#include "draw/embedded_font.h"
#include "draw/page_setup.h"
#include "output/output_documents.h"
#include "plot/draw_pages.h"
#include "plot/page_plan.h"
#include "util/errors.h"
#include "util/messages.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// A suffix names a file beside the design: it may not lead out of its folder.
bool IsNamePart(std::string_view suffix) {
  return suffix != "." && suffix != ".." && suffix.find('/') == std::string_view::npos &&
         suffix.find('\0') == std::string_view::npos;
}

// What the output cannot take, refused before the design is read: for an SVG, a suffix that is
// no UTF-8 (its title block holds the suffix as text); for a descriptor, a terminal, and SVG
// pages in files of their own.
void RefuseWhatTheOutputCannotTake(const PlotJob& job) {
  if (job.format == OutputFormat::Html && job.options.pages == Pages::PerLayer) {
    throw HtmlPerLayerError();
  }
  if (job.format == OutputFormat::Svg && !IsUtf8(job.options.nameSuffix)) {
    throw SuffixNotUtf8Error(job.options.nameSuffix);
  }
  if (job.outputDescriptor < 0) return;
  if (job.format == OutputFormat::Svg && job.options.pages == Pages::PerLayer) {
    throw SeveralFilesToStandardOutputError();
  }
  if (::isatty(job.outputDescriptor) == 1) throw OutputIsTerminalError();
}

}  // namespace

bool IsValidSuffix(std::string_view suffix) { return IsNamePart(suffix); }

OutputFormat ChosenFormat(std::string_view format, std::string_view outputPath) {
  if (format == "svg") return OutputFormat::Svg;
  if (format == "html") return OutputFormat::Html;
  if (!format.empty()) return OutputFormat::Pdf;
  if (outputPath.ends_with(".svg") || outputPath.ends_with(".SVG")) return OutputFormat::Svg;
  if (outputPath.ends_with(".html") || outputPath.ends_with(".HTML")) return OutputFormat::Html;
  return OutputFormat::Pdf;
}

std::optional<std::string> RefusedOutputOptions(OutputFormat format, bool compress, bool fontNamed,
                                                const std::string& fontFile, bool& embedFonts) {
  if (compress && format != OutputFormat::Pdf) {
    return std::string("--compress: ") + (format == OutputFormat::Svg ? "SVG" : "HTML") +
           " output is not compressed; it is for PDF only";
  }
  if (fontNamed && fontFile.empty()) return "--font: an empty name names no font file";
  if (!fontFile.empty()) embedFonts = true;
  return std::nullopt;
}

JobDesign LoadJobDesign(const PlotJob& job) {
  JobDesign loaded;
  if (job.loaded != nullptr) {
    loaded.loaded = job.loaded;
    loaded.source = job.loaded->Source().Opened();
  } else {
    loaded.source = job.design.Opened();
    loaded.loadedHere = LoadDesign(loaded.source, {}, job.progress);
  }
  return loaded;
}

std::string JobOutputPath(const PlotJob& job, const DesignInUse& design) {
  if (job.outputDescriptor >= 0) return kStandardOutputName;
  if (!job.outputPath.empty()) return job.outputPath;
  const char* extension = job.format == OutputFormat::Svg    ? ".svg"
                          : job.format == OutputFormat::Html ? ".html"
                                                             : ".PDF";
  return OutputPath(design.path, job.options.nameSuffix, extension);
}

PlotOutcome RunPlotJob(const PlotJob& job) {
  PlotOutcome outcome;
  const PlotOptions& options = job.options;
  if (options.layers.empty()) {
    outcome.messages.emplace_back(kMessageNoLayer);
    return outcome;
  }
  // The suffix names the file (and goes into the title block).
  if (job.outputPath.empty() && !IsNamePart(options.nameSuffix)) {
    throw BadSuffixError(options.nameSuffix);
  }
  RefuseWhatTheOutputCannotTake(job);
  const auto step = [&job](JobStep started) {
    if (job.stepStarted) job.stepStarted(started);
  };

  // The font to embed is found before the design is read: a save that cannot have it fails
  // at once, with no file made.
  const std::unique_ptr<EmbeddedFont> font =
      job.embedFonts ? EmbeddedFont::Load(job.fontFile) : nullptr;

  // The design's file is opened once: the load and every pass read that one file, and the
  // save draws what it held when opened, or fails. A design loaded before is read again as
  // its file stands now.
  if (job.loaded == nullptr) step(JobStep::Load);
  const JobDesign loaded = LoadJobDesign(job);
  const DesignInUse& design = loaded.Design();

  const PageSetup pageSetup = SetUpPage(design.extents, options.DrawingScale());
  const std::string outputPath = JobOutputPath(job, design);
  if (!pageSetup.FitsReaders()) {
    throw PageTooLargeError(design.path.designPath, pageSetup.widthPt, pageSetup.heightPt,
                            options.scale, kMaxPageSidePt);
  }
  const std::vector<PagePlan> plans = PlanPages(options);
  HtmlFacts viewer;
  if (job.format == OutputFormat::Html) {
    viewer = ViewerFactsOf(options, pageSetup, design, loaded.source);
    // A click names what it hits from the design's records, read again from its file as opened.
    viewer.records = {ViewerRecordSource{&loaded.source}};
  }
  DocumentRequest request;
  request.format = job.format;
  request.path = outputPath;
  request.namedPages = options.pages == Pages::PerLayer;
  request.compress = job.compress;
  request.threads = job.threads;
  request.font = font.get();
  request.fontWhereNeeded = true;
  request.style = CanvasStyle{options.DrawingScale(), options.mirror, options.Solid()};
  request.viewer = &viewer;
  request.document = job.document;
  request.files = job.files;
  request.descriptor = job.outputDescriptor;
  request.workFolder = design.path.designFolder;
  request.design = &loaded.source;
  OutputDocuments outputs(request, plans, pageSetup);

  std::shared_ptr<const DensityGrid> density = job.density;
  if (options.densityMap && !density) {
    step(JobStep::Density);
    density = std::make_shared<const DensityGrid>(
        ComputeRatsDensity(loaded.source, design.extents, job.progress));
  }
  step(JobStep::Plot);
  // The last report stands for the final copy too, where the reports go on so that an
  // interrupt (a report that throws) is honoured until the output takes its name.
  const RepeatableProgress progress(job.progress);
  // One random generator serves all density maps, so a seed reproduces every star.
  DensityRandom random(job.seed.value_or(ClockSeed()));
  LeftOutTally leftOut;
  const DrawnPages drawn = DrawPages(
      outputs.Pages(), PageDrawing{&design, &loaded.source, &options, &pageSetup, density.get(),
                                   &random, progress.Fn(), job.threads, job.drawInOrder, &leftOut});
  // Every read of the design is done: what was drawn is of the file as it was opened, or
  // nothing is written.
  loaded.source.CheckUnchanged();
  outcome.messages = outputs.Finish(progress.AgainFn());
  outcome.messages.insert(outcome.messages.end(), drawn.keyNotes.begin(), drawn.keyNotes.end());

  outcome.written = true;
  outcome.outputPaths = outputs.Paths();
  outcome.outputPath = outcome.outputPaths.front();
  outcome.keyWithoutColours = drawn.keyWithoutColours;
  if (leftOut.records > 0) {
    outcome.recordsLeftOut = leftOut.records;
    outcome.firstLeftOutLine = leftOut.firstLine;
    outcome.messages.push_back(
        RecordsLeftOutMessage(leftOut.records, leftOut.firstLine, loaded.source.path));
  }
  return outcome;
}

std::shared_ptr<const DensityGrid> ComputeDensity(const DesignInUse& design,
                                                  const ProgressFn& progress) {
  return std::make_shared<const DensityGrid>(
      ComputeRatsDensity(design.Source(), design.extents, progress));
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace laytint
