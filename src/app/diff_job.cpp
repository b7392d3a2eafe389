#include "app/diff_job.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <new>

#include "app/design_path.h"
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
  // The reader found a record some pass draws, or a section: a file of anything else (a
  // picture, a text) is no design, not a design from which everything was removed.
  bool holdsDesign = false;
};

bool HoldsDesign(const DesignInUse& design, const std::vector<DrawnElement>& elements) {
  // The net configuration was read when its colours are there: none were given to the load.
  return !elements.empty() || design.sections.data || design.sections.rats ||
         !design.netColours.empty();
}

// Every file the job could write, checked before either design is read: none may be a design
// or meet another, and each must be one the files on disk take.
void CheckOutputs(const DiffJob& job, const std::vector<std::string>& passNames) {
  if (job.files != nullptr) return;  // nothing goes to disk
  std::vector<std::string> paths;
  if (job.drawing.enabled) {
    paths = DiffPageFiles(job.drawing, DiffOutputPath(job, SplitDesignPath(job.newDesign.path)),
                          passNames);
  }
  if (!job.reportPath.empty()) paths.push_back(job.reportPath);
  std::vector<OutputPlace> places;
  for (const std::string& path : paths) {
    for (const DesignSource* design : {&job.oldDesign, &job.newDesign}) {
      if (!design->bytes && IsSameFile(path, design->path)) {
        throw OutputIsDesignError(path, design->path);
      }
    }
    places.push_back(DiskSaveFiles::CheckOutput(path));
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    for (std::size_t j = i + 1; j < places.size(); ++j) {
      if (places[i] == places[j]) throw OutputsAreOneFileError(paths[i], paths[j]);
    }
  }
}

}  // namespace

std::string DiffOutputPath(const DiffJob& job, const DesignPathParts& newDesign) {
  if (!job.drawing.outputPath.empty()) return job.drawing.outputPath;
  const OutputFormat format = job.drawing.format;
  return OutputPath(newDesign, kDiffSuffix,
                    format == OutputFormat::Svg    ? ".svg"
                    : format == OutputFormat::Html ? ".html"
                                                   : ".PDF");
}

DiffOutcome RunDiffJob(const DiffJob& job) {
  DiffOutcome outcome;
  const bool holes = job.layers.empty() || std::find(job.layers.begin(), job.layers.end(),
                                                     kHolesPassName) != job.layers.end();
  if (job.layers.empty()) {
    outcome.passNames.assign(kDrawingOrder.begin(), kDrawingOrder.end());
  } else {
    std::copy_if(job.layers.begin(), job.layers.end(), std::back_inserter(outcome.passNames),
                 [](const std::string& name) { return name != kHolesPassName; });
  }
  std::vector<std::string> compared = outcome.passNames;
  if (holes) compared.emplace_back(kHolesPassName);
  CheckOutputs(job, compared);

  // The outline's elements are found whatever layers are chosen, to align by them.
  std::vector<std::string> layers = outcome.passNames;
  std::uint32_t outlinePass = 0;
  if (job.alignment == DiffAlignment::Outline) {
    const auto at = std::find(layers.begin(), layers.end(), kOutlineLayer);
    outlinePass = static_cast<std::uint32_t>(at - layers.begin());
    if (at == layers.end()) layers.emplace_back(kOutlineLayer);
  }
  const auto readHoles = static_cast<std::uint32_t>(layers.size());

  // The font to embed is found before the designs are read: a drawing that cannot have it
  // fails at once, with no file made.
  const std::unique_ptr<EmbeddedFont> font = job.drawing.enabled && job.drawing.embedFonts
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
  try {
    RangesInOrder ranges(2, job.progress, 2 * (sizes[0] + sizes[1]));
    const std::vector<std::exception_ptr> failures = ranges.Run([&](std::size_t range) {
      DesignRead& read = reads[range];
      read.design = LoadDesign(
          read.source, {},
          [&ranges, range](std::uint64_t done, std::uint64_t) { ranges.Report(range, done); });
      // The hole pass is read whether or not it is compared: its SSS holes are records of a
      // design also before its data section.
      CollectElements(read.design, read.source, layers, ComparedStyle(job.drawing), read.elements,
                      read.leftOut, [&ranges, &sizes, range](std::uint64_t done) {
                        ranges.Report(range, sizes[range] + done);
                      });
      read.holdsDesign = HoldsDesign(read.design, read.elements);
      if (!holes) {
        for (DrawnElement& element : read.elements) element.passes &= ~PassBit(readHoles);
        std::erase_if(read.elements, [](const DrawnElement& e) { return e.passes == 0; });
      }
      if (job.alignment == DiffAlignment::None) KeyElements(read.elements);
    });
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
    for (const DesignRead& read : reads) {
      if (!read.holdsDesign) throw NoDesignError(read.source.path);
    }

    if (job.alignment == DiffAlignment::Outline &&
        !FindPassOffset(reads[0].elements, reads[1].elements, outlinePass, outcome.offset)) {
      throw OutlinesNotAlignedError(reads[0].source.path, reads[1].source.path);
    }
    // The outline read only to align by is no pass of the comparison.
    const auto holesPass = static_cast<std::uint32_t>(outcome.passNames.size());
    if (layers.size() > outcome.passNames.size()) {
      for (DesignRead& read : reads) {
        for (DrawnElement& element : read.elements) {
          const bool holesDraw = (element.passes & PassBit(readHoles)) != 0;
          element.passes &= ~(PassBit(outlinePass) | PassBit(readHoles));
          if (holesDraw) element.passes |= PassBit(holesPass);
        }
        std::erase_if(read.elements, [](const DrawnElement& e) { return e.passes == 0; });
      }
    }
    outcome.passNames = std::move(compared);
    const std::size_t passCount = outcome.passNames.size();
    outcome.comparison =
        job.alignment == DiffAlignment::None
            ? CompareKeyedElements(reads[0].elements, reads[1].elements, passCount)
            : CompareElements(reads[0].elements, reads[1].elements, passCount, outcome.offset);
    // What follows (the change list, the drawing) reads the designs again and asks the
    // comparison's changed drawings: the elements' room is given back first.
    for (DesignRead& read : reads) std::vector<DrawnElement>().swap(read.elements);
    outcome.renames =
        FindRenames(outcome.comparison, reads[0].design.netNames, reads[1].design.netNames);
    if (job.listChanges || job.drawing.enabled) {
      outcome.changes =
          ListChanges({reads[0].design, reads[0].source}, {reads[1].design, reads[1].source},
                      std::span(outcome.passNames).first(holes ? passCount - 1 : passCount),
                      ComparedStyle(job.drawing), outcome.comparison, outcome.offset,
                      outcome.renames, job.progress);
    }
  } catch (const std::bad_alloc&) {
    throw ComparisonOutOfMemoryError(job.oldDesign.path, job.newDesign.path, false);
  }
  // Records beyond what an output writes are left out of the comparison, as of a plot, and told.
  for (const DesignRead& read : reads) {
    if (read.leftOut.records > 0) {
      outcome.messages.push_back(
          RecordsLeftOutMessage(read.leftOut.records, read.leftOut.firstLine, read.source.path));
    }
  }
  outcome.oldDesign = std::move(reads[0].design);
  outcome.newDesign = std::move(reads[1].design);

  // The report and the drawing's files take their names together, once all are complete.
  std::unique_ptr<DiskSaveFiles> reportFiles;
  std::unique_ptr<SaveFile> report;
  JointCommit commit;
  try {
    if (!job.reportPath.empty()) {
      if (job.files == nullptr) {
        reportFiles =
            std::make_unique<DiskSaveFiles>(outcome.newDesign.path.designFolder, job.reportPath);
      }
      SaveFiles& files = commit.Add(job.files != nullptr ? *job.files : *reportFiles);
      report = files.CreateOutput();
      report->Write(DiffJson(SummaryOf(outcome)));
      files.Commit(*report, {});
    }
    if (job.drawing.enabled) {
      outcome.outputPaths = DrawDiff(job.drawing, DiffOutputPath(job, outcome.newDesign.path),
                                     job.files, outcome, reads[0].source, reads[1].source,
                                     font.get(), job.progress, commit, outcome.messages);
    } else {
      commit.CommitAll();
    }
  } catch (const std::bad_alloc&) {
    throw ComparisonOutOfMemoryError(job.oldDesign.path, job.newDesign.path, true);
  }
  return outcome;
}

DiffSummary SummaryOf(const DiffOutcome& outcome) {
  return DiffSummary{
      outcome.oldDesign.path.designPath,
      outcome.newDesign.path.designPath,
      outcome.passNames,
      &outcome.comparison,
      outcome.offset,
      NetLabels(outcome.comparison, outcome.oldDesign.netNames, outcome.newDesign.netNames),
      outcome.renames,
      outcome.changes};
}

}  // namespace laytint
