#pragma once
// "PDF save": gathers the choices, fixes the page, draws the body (layers, holes, density map,
// supplied by the caller), the title block, and writes the complete one-page PDF 1.2 file.
// The output appears only when complete: an existing file stays intact until then, and on
// any failure no work file or partial output is left behind.
#include <functional>
#include <string>
#include <vector>

#include "app/plot_settings.h"
#include "design/design_in_use.h"
#include "pdf/canvas.h"
#include "pdf/page_setup.h"
#include "util/progress.h"

namespace laytint {

// What the body of a save draws with; it opens the design file itself for every pass.
struct SaveBodyContext {
  const DesignInUse& design;
  const PlotSettings& settings;  // the save's own copy
  const PageSetup& page;
  Canvas& canvas;
  const ProgressFn& progress;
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
};

struct SaveOutcome {
  bool written = false;             // false only when no layer was ticked
  std::string outputPath;           // the file written
  std::vector<std::string> messages;  // kMessageNoLayer or kMessageBadPdf, for the front end
};

// Throws LaytintError (naming the file and the system error) when the design cannot be read
// or a file cannot be written; work files are removed and an existing output is kept.
SaveOutcome SavePdf(const SaveJob& job, const SaveBody& body);

// The stem followed by the smallest number 1..50 for which no file of that name exists in
// `folder`; the bare stem when all 50 exist. Returns the name without the folder.
std::string FLNAME_GEN(const std::string& folder, const std::string& stem);

}  // namespace laytint
