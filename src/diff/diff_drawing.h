#pragma once
// The drawing of a comparison, in the documents every save makes (OutputDocuments): a summary page,
// then a page for each changed layer (or every chosen layer on one page), each framed by the
// new outline, with unchanged elements in light grey under every layer's changes in the
// palette's colours (the removed drawing under the added, its edge over it: see DiffTier),
// a title block naming both designs and the layer, a key (where it covers nothing drawn) and
// bookmarks. Both designs share
// one page mapping, set up from the union of their extents, so the pages stack.
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "diff/change_list.h"
#include "diff/compare_elements.h"
#include "draw/embedded_font.h"
#include "draw/plot_options.h"
#include "draw/save_files.h"
#include "output/output_documents.h"
#include "util/progress.h"

namespace laytint {

// What names a comparison's drawing beside the new design: <base name>_DIFF.
inline constexpr const char* kDiffSuffix = "DIFF";

// The drawing of a comparison: a summary page, then the changed layers.
struct DiffDrawing {
  bool enabled = false;
  OutputFormat format = OutputFormat::Pdf;
  // Empty: <new design's folder><base name>_DIFF.PDF (".svg" for SVG).
  std::string outputPath;
  // The pages as a plot's options ask: their mapping (scale, exactScale, mirror), the scale
  // bar, and a page for each changed layer or every layer on one (pages). The comparison draws
  // its own layers solid, in its own colours, and its own key: the rest is not read.
  PlotOptions options{.pages = Pages::PerLayer};
  bool colourBlind = false;  // blue and orange instead of green and red
  bool compress = false;
  // The text's glyphs embedded (PDF and SVG), from `fontFile` or the font fontconfig finds
  // (see PlotJob::embedFonts).
  bool embedFonts = false;
  std::string fontFile;
};

// How the comparison's drawing maps and strokes: what decides which records an output would
// leave out (the same whether or not a drawing is asked for).
CanvasStyle ComparedStyle(const DiffDrawing& drawing);

// What a comparison found.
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

// Draws `outcome` as `drawing` asks into `outputPath` (SVG: and the files named after its pages,
// DiffPageFiles), on `files` when given (else on disk), reading each design once more
// (`oldSource`, `newSource`: their files, open), its text in `font`'s glyphs when given. The
// drawing's files join `commit`, which then gives them and the files added to it before their
// names. `progress` is told the bytes read of both designs. Returns
// the files written; a key that finds no room on its
// page (it goes where it covers nothing drawn) is told of in `notes`. Throws LaytintError when
// a design cannot be read or an output cannot be written (nothing written); refuses an output
// that is either design, and whatever the files on disk refuse.
std::vector<std::string> DrawDiff(const DiffDrawing& drawing, const std::string& outputPath,
                                  SaveFiles* files, const DiffOutcome& outcome,
                                  const DesignSource& oldSource, const DesignSource& newSource,
                                  EmbeddedFont* font, const ProgressFn& progress,
                                  JointCommit& commit, std::vector<std::string>& notes);

// Every file the drawing into `outputPath` of a comparison of `passNames` could write, known
// before the comparison tells which passes changed: the drawing's one file, or an SVG file for
// the summary and for each pass (or for the one page of them all).
std::vector<std::string> DiffPageFiles(const DiffDrawing& drawing, const std::string& outputPath,
                                       const std::vector<std::string>& passNames);

}  // namespace laytint
