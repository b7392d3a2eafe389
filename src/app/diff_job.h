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
#include "diff/diff_drawing.h"
#include "diff/diff_report.h"
#include "draw/plot_options.h"
#include "draw/save_files.h"
#include "util/progress.h"

namespace laytint {

enum class DiffAlignment {
  None,     // the designs compared where they lie
  Outline,  // the old design moved by the translation that maps its outline onto the new one's
};

struct DiffJob {
  DesignSource oldDesign;
  DesignSource newDesign;
  // The passes compared: layer identifiers in drawing order, and kHolesPassName for the holes
  // drawn after the layers; empty: every layer that can be chosen for drawing, and the holes.
  std::vector<std::string> layers;
  DiffAlignment alignment = DiffAlignment::None;
  // Called on this thread with the bytes read of both designs; what it throws stops the job.
  ProgressFn progress;
  DiffDrawing drawing;
  // The change list (DiffOutcome::changes) found: a read of both designs more. The drawing's
  // summary page lists them whether or not this is set.
  bool listChanges = false;
  // The comparison as JSON (DiffJson) in this file, which takes its name together with the
  // drawing's files; empty: none.
  std::string reportPath;
  // Where the report's and the drawing's files go, each output committed to them in turn (the
  // report, then the drawing's: the SVG's summary before its pages); null: on disk, every name
  // checked before either design is read.
  SaveFiles* files = nullptr;
};

// Runs the job. Every file it could write (the drawing's, the report) is checked before either
// design is read: refused (ErrorKind::Refused) are one that is either design, two that are one
// file, and whatever the files on disk refuse (see DiskSaveFiles::CheckOutput); a folder that
// is not there fails. The files are written as every save writes (complete under temporary
// names) and take their names together at the end. Throws LaytintError when a design cannot
// be read (or changed while it was read), or memory runs out; refuses a file in which the
// reader finds no design (no record, no section) and an outline alignment that no single
// translation makes.
DiffOutcome RunDiffJob(const DiffJob& job);

// The name of the drawing: the job's, or the default beside the new design (`newDesign`).
std::string DiffOutputPath(const DiffJob& job, const DesignPathParts& newDesign);

// What the reports of `outcome` tell, the designs named as the job named them.
DiffSummary SummaryOf(const DiffOutcome& outcome);

}  // namespace laytint
