#pragma once
// "PDF save": gathers the choices, fixes the page, draws the body (layers, holes, density map,
// supplied by the caller), the title block, and writes the complete one-page PDF 1.2 file.
// The output appears only when complete: an existing file stays intact until then, and on
// any failure no work file or partial output is left behind.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/plot_settings.h"
#include "design/design_in_use.h"
#include "pdf/canvas.h"
#include "pdf/page_setup.h"
#include "pdf/save_files.h"
#include "util/progress.h"

namespace laytint {

// Drawing ahead of its place, so that one read of the design serves many passes. Each segment
// is a canvas of its own (on a work file beside work file A) that starts from a colour and width
// not known yet; the lines that depend on them are settled when the segments are placed, in
// order, from the state each one really starts from. The content is then byte for byte what
// drawing the passes one after the other on the save's canvas makes.
class ContentSegments {
 public:
  virtual ~ContentSegments() = default;
  // A new segment, placed after those added before it.
  virtual Canvas& Add() = 0;
  // Places the segments added since the last call after what the save's canvas has drawn so
  // far; the save's canvas goes on from the state the last of them leaves.
  virtual void Place() = 0;
};

// What the body of a save draws with; it opens the design file itself.
struct SaveBodyContext {
  const DesignInUse& design;
  const PlotSettings& settings;  // the save's own copy
  const PageSetup& page;
  Canvas& canvas;
  const ProgressFn& progress;
  ContentSegments* segments = nullptr;  // null: everything is drawn in order on `canvas`
};

// Draws everything between the prologue and the title block.
using SaveBody = std::function<void(SaveBodyContext&)>;

struct SaveJob {
  const DesignInUse& design;
  WindowTicks ticks;        // layer and option boxes, taken by TakeSaveSettings
  PlotSettings settings;    // the fields that follow their control (OBOE, TextBox1, BAIRITU,
                            // FILEMEI, RATMITUDOBTN, METAL_CHK_OFF)
  std::string outputPath;   // empty: DesignFolder & DesignBaseName & "_" & FILEMEI & ".PDF"
  ProgressFn progress;
  // Where the save's files go; null: on disk, work files beside the design, the output at
  // `outputPath`.
  SaveFiles* files = nullptr;
  // Offer the body no segments, so that it draws every pass in order on the save's canvas
  // (the plain way, which the segmented drawing must equal byte for byte).
  bool drawInOrder = false;
};

struct SaveOutcome {
  bool written = false;             // false only when no layer was ticked
  std::string outputPath;           // the file written
  std::vector<std::string> messages;  // kMessageNoLayer, kMessageBadPdf, records left out
  // Records left out because a number they would write lies beyond what readers take (one
  // message says so); in the passes drawn in order a record counts once for each pass.
  std::uint64_t recordsLeftOut = 0;
  std::uint64_t firstLeftOutLine = 0;
};

// Throws LaytintError (naming the file and the system error) when the design cannot be read
// or a file cannot be written; work files are removed and an existing output is kept. Refuses
// (ErrorKind::Refused) a suffix that is no file name part and an output that is the design
// itself; fails a page larger than readers draw before any file is made. `job.progress` is
// called through the whole save, the final copy included: whatever it throws cancels the save
// (nothing is written) until the output takes its name.
SaveOutcome SavePdf(const SaveJob& job, const SaveBody& body);

// Whether `suffix` can name an output beside the design: not "." or "..", no "/" and no NUL.
// (A backslash is an ordinary character here.)
bool IsValidSuffix(std::string_view suffix);

}  // namespace laytint
