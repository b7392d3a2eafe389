#include "app/diff_job.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/diff_drawing.h"
#include "app/load_design.h"
#include "diff/drawn_elements.h"
#include "draw/embedded_font.h"
#include "draw/save_files.h"
#include "layers/layer_table.h"
#include "util/errors.h"
#include "util/ranges_in_order.h"

namespace laytint {

namespace {

constexpr std::string_view kOutlineLayer = "OUTLB";

// One design: loaded, then read once more for its elements.
struct DesignRead {
  DesignSource source;
  DesignInUse design;
  std::vector<DrawnElement> elements;
  LeftOutTally leftOut;
};

}  // namespace

CanvasStyle ComparedStyle(const DiffDrawing& drawing) {
  PlotOptions options;
  options.scale = drawing.scale;
  options.exactScale = drawing.exactScale;
  return CanvasStyle{options.DrawingScale(), drawing.mirror, true};
}

DiffOutcome RunDiffJob(const DiffJob& job) {
  DiffOutcome outcome;
  outcome.passNames = job.layers;
  if (outcome.passNames.empty()) {
    outcome.passNames.assign(kDrawingOrder.begin(), kDrawingOrder.end());
  }
  // The outline's elements are found whatever layers are chosen, to align by them.
  std::vector<std::string> layers = outcome.passNames;
  std::uint32_t outlinePass = 0;
  if (job.alignment == DiffAlignment::Outline) {
    const auto at = std::find(layers.begin(), layers.end(), kOutlineLayer);
    outlinePass = static_cast<std::uint32_t>(at - layers.begin());
    if (at == layers.end()) layers.emplace_back(kOutlineLayer);
  }

  // The font to embed is found before the designs are read: a drawing that cannot have it
  // fails at once, with no file made.
  const std::unique_ptr<EmbeddedFont> font =
      job.drawing.enabled && job.drawing.embedFonts && job.drawing.format != OutputFormat::Html
          ? EmbeddedFont::Load(job.drawing.fontFile)
          : nullptr;

  // Each design is opened once: its load and its read go through that one file. The two are
  // loaded, read and (where no alignment is to be found first) keyed at once, a thread each;
  // the progress counts both reads of each.
  DesignRead reads[2];
  reads[0].source = job.oldDesign.Opened();
  reads[1].source = job.newDesign.Opened();
  std::uint64_t sizes[2] = {};
  for (std::size_t i = 0; i < 2; ++i) {
    if (const auto stamp = StampOf(reads[i].source)) sizes[i] = stamp->size;
  }
  RangesInOrder ranges(2, job.progress, 2 * (sizes[0] + sizes[1]));
  const std::vector<std::exception_ptr> failures = ranges.Run([&](std::size_t range) {
    DesignRead& read = reads[range];
    read.design = LoadDesign(read.source, {}, [&ranges, range](std::uint64_t done, std::uint64_t) {
      ranges.Report(range, done);
    });
    CollectElements(read.design, read.source, layers, ComparedStyle(job.drawing), read.elements,
                    read.leftOut, [&ranges, &sizes, range](std::uint64_t done) {
                      ranges.Report(range, sizes[range] + done);
                    });
    if (job.alignment == DiffAlignment::None) KeyElements(read.elements);
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }

  if (job.alignment == DiffAlignment::Outline &&
      !FindPassOffset(reads[0].elements, reads[1].elements, outlinePass, outcome.offset)) {
    throw OutlinesNotAlignedError(reads[0].source.path, reads[1].source.path);
  }
  // The outline read only to align by is no pass of the comparison.
  const std::size_t passCount = outcome.passNames.size() + 1;
  const auto holes = static_cast<std::uint32_t>(outcome.passNames.size());
  if (layers.size() > outcome.passNames.size()) {
    for (DesignRead& read : reads) {
      for (DrawnElement& element : read.elements) {
        const bool holesDraw = (element.passes & PassBit(outlinePass + 1)) != 0;
        element.passes &= ~(PassBit(outlinePass) | PassBit(outlinePass + 1));
        if (holesDraw) element.passes |= PassBit(holes);
      }
      std::erase_if(read.elements, [](const DrawnElement& e) { return e.passes == 0; });
    }
  }
  outcome.passNames.emplace_back(kHolesPassName);
  // Records beyond what an output writes are left out of the comparison, as of a plot, and told.
  for (const DesignRead& read : reads) {
    if (read.leftOut.records > 0) {
      outcome.messages.push_back(
          RecordsLeftOutMessage(read.leftOut.records, read.leftOut.firstLine, read.source.path));
    }
  }
  outcome.comparison =
      job.alignment == DiffAlignment::None
          ? CompareKeyedElements(reads[0].elements, reads[1].elements, passCount)
          : CompareElements(reads[0].elements, reads[1].elements, passCount, outcome.offset);
  outcome.renames =
      FindRenames(outcome.comparison, reads[0].design.netNames, reads[1].design.netNames);
  if (job.listChanges || job.drawing.enabled) {
    outcome.changes =
        ListChanges({reads[0].design, reads[0].source}, {reads[1].design, reads[1].source},
                    std::span(outcome.passNames).first(outcome.passNames.size() - 1),
                    ComparedStyle(job.drawing), outcome.comparison, outcome.offset, outcome.renames,
                    job.progress);
  }
  outcome.oldDesign = std::move(reads[0].design);
  outcome.newDesign = std::move(reads[1].design);
  if (job.drawing.enabled) {
    outcome.outputPaths =
        DrawDiff(job, outcome, reads[0].source, reads[1].source, font.get(), outcome.messages);
  }
  return outcome;
}

void WriteDiffReport(const std::string& path, const DiffOutcome& outcome, std::string_view bytes) {
  for (const DesignInUse* design : {&outcome.oldDesign, &outcome.newDesign}) {
    if (!design->inMemory && IsSameFile(path, design->path.designPath)) {
      throw OutputIsDesignError(path, design->path.designPath);
    }
  }
  DiskSaveFiles files(outcome.newDesign.path.designFolder, path);
  const std::unique_ptr<SaveFile> output = files.CreateOutput();
  output->Write(bytes);
  files.Commit(*output, [] {});
}

}  // namespace laytint
