#pragma once
// One comparison of two revisions of a design: load both → read each once, on threads of their
// own, for the elements every chosen layer's plot and the hole pass draw → align (when asked
// for) → compare. laytint-diff fills in a DiffJob and runs it.
#include <cstdint>
#include <string>
#include <vector>

#include "app/plot_job.h"
#include "design/design_in_use.h"
#include "design/design_source.h"
#include "diff/change_list.h"
#include "diff/compare_elements.h"
#include "draw/plot_options.h"
#include "util/progress.h"

namespace laytint {

enum class DiffAlignment {
  None,     // the designs compared where they lie
  Outline,  // the old design moved by the translation that maps its outline onto the new one's
};

// The drawing of a comparison: a summary page, then the changed layers.
struct DiffDrawing {
  bool enabled = false;
  OutputFormat format = OutputFormat::Pdf;
  // Empty: <new design's folder><base name>_DIFF.PDF (".svg" for SVG).
  std::string outputPath;
  Pages pages = Pages::PerLayer;  // a page for each changed layer, or every layer on one
  bool colourBlind = false;       // blue and orange instead of green and red
  bool ruler = false;
  bool compress = false;
  bool mirror = false;
  double scale = 1;
  bool exactScale = false;  // 1 mm of board is 72/25.4 points (see PlotOptions::exactScale)
  // The text's glyphs embedded (PDF and SVG), from `fontFile` or the font fontconfig finds
  // (see PlotJob::embedFonts).
  bool embedFonts = false;
  std::string fontFile;
};

// How the comparison's drawing maps and strokes: what decides which records an output would
// leave out (the same whether or not a drawing is asked for).
CanvasStyle ComparedStyle(const DiffDrawing& drawing);

struct DiffJob {
  DesignSource oldDesign;
  DesignSource newDesign;
  // Layer identifiers in drawing order; empty: every layer that can be chosen for drawing.
  std::vector<std::string> layers;
  DiffAlignment alignment = DiffAlignment::None;
  // Called on this thread with the bytes read of both designs; what it throws stops the job.
  ProgressFn progress;
  DiffDrawing drawing;
  // The change list (DiffOutcome::changes) found: a read of both designs more. The drawing's
  // summary page lists them whether or not this is set.
  bool listChanges = false;
};

struct DiffOutcome {
  DesignInUse oldDesign;
  DesignInUse newDesign;
  // By pass index: the layers, then kHolesPassName.
  std::vector<std::string> passNames;
  ElementComparison comparison;  // renamed nets' elements counted unchanged
  DesignOffset offset;
  std::vector<NetRename> renames;
  std::vector<ChangeCluster> changes;    // the change list
  std::vector<std::string> outputPaths;  // the drawing's files: none, one, or one per page (SVG)
  std::vector<std::string> messages;     // for the front end to show: where keys went

  // No element changed and no net was renamed.
  bool Identical() const { return comparison.Identical() && renames.empty(); }
};

// Runs the job. Throws LaytintError when a design cannot be read (or changed while it was
// read), and refuses (ErrorKind::Refused) an outline alignment that no single translation
// makes.
DiffOutcome RunDiffJob(const DiffJob& job);

// Writes `bytes` (a report of `outcome`) to the file `path`, as every save writes: complete
// under a temporary name, then renamed into place. Refuses (ErrorKind::Refused) a path that is
// either design, and whatever the files on disk refuse (see DiskSaveFiles); throws
// LaytintError when the file cannot be written.
void WriteDiffReport(const std::string& path, const DiffOutcome& outcome, std::string_view bytes);

}  // namespace laytint
