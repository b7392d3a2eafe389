#pragma once
// The drawing of a comparison, in the documents every save makes (PlotOutputs): a summary page,
// then a page for each changed layer (or every chosen layer on one page), each framed by the
// new outline, with unchanged elements in light grey under every layer's changes in the
// palette's colours (the removed drawing under the added, its edge over it: see DiffTier),
// a title block naming both designs and the layer, a key (where it covers nothing drawn) and
// bookmarks. Both designs share
// one page mapping, set up from the union of their extents, so the pages stack.
#include <string>
#include <vector>

#include "app/diff_job.h"
#include "design/design_source.h"
#include "draw/embedded_font.h"
#include "draw/save_files.h"

namespace laytint {

// Draws `outcome` as `job.drawing` asks, reading each design once more (`oldSource`,
// `newSource`: their files, open), its text in `font`'s glyphs when given. The drawing's files
// join `commit`, which then gives them and the files added to it before their names. Returns
// the files written; a key that finds no room on its
// page (it goes where it covers nothing drawn) is told of in `notes`. Throws LaytintError when
// a design cannot be read or an output cannot be written (nothing written); refuses an output
// that is either design, and whatever the files on disk refuse.
std::vector<std::string> DrawDiff(const DiffJob& job, const DiffOutcome& outcome,
                                  const DesignSource& oldSource, const DesignSource& newSource,
                                  EmbeddedFont* font, JointCommit& commit,
                                  std::vector<std::string>& notes);

// The name of the drawing: the job's, or the default beside the new design (`newDesign`).
std::string DiffOutputPath(const DiffJob& job, const DesignPathParts& newDesign);

// Every file the drawing of a comparison of `passNames` could write, known before the
// comparison tells which passes changed: the drawing's one file, or an SVG file for the summary
// and for each pass (or for the one page of them all).
std::vector<std::string> DiffOutputPaths(const DiffJob& job,
                                         const std::vector<std::string>& passNames);

}  // namespace laytint
