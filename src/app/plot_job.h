#pragma once
// One plot, from the design to the finished files: load → page and its plans → output
// documents → density map (when asked for) → the pages' drawing (plot/draw_pages.h) → check
// that the design did not change → finish. Both front ends fill in a PlotJob and run it;
// neither wires these steps itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "draw/output_document.h"
#include "draw/plot_options.h"
#include "draw/save_files.h"
#include "output/output_documents.h"
#include "plot/rats_density.h"
#include "util/progress.h"

namespace laytint {

// The steps of a job, in order, for progress shown step by step.
enum class JobStep { Load, Density, Plot };

struct PlotJob {
  DesignSource design;  // the design to plot
  // The design as already loaded (the window's, at start-up or re-open); null: the job loads it.
  const DesignInUse* loaded = nullptr;
  PlotOptions options;
  OutputFormat format = OutputFormat::Pdf;
  // Empty: <design folder><base name>_<suffix>.PDF (".svg" for SVG, ".html" for HTML).
  std::string outputPath;
  // A descriptor that takes the document instead of a file (standard output, into a pipe); -1:
  // a file. The document is made in full first, so a save that fails sends nothing. Refused
  // (ErrorKind::Refused): a terminal, and SVG pages in files of their own.
  int outputDescriptor = -1;
  // The density map's grid when it was computed already (the window computes it when its box
  // is ticked); null: the job computes it when the options ask for the map.
  std::shared_ptr<const DensityGrid> density;
  std::optional<std::uint64_t> seed;  // of the density stars' shapes; none: the clock
  // Called through the whole job, the final copy included, with the bytes done of the current
  // step. Whatever it throws cancels the job: nothing is written, no work file stays, and the
  // exception reaches the caller.
  ProgressFn progress;
  // Called as each step starts (steps that are not needed are passed over).
  std::function<void(JobStep)> stepStarted;
  // Where the job's files go; null: on disk (work files beside the design, the output at
  // outputPath).
  SaveFiles* files = nullptr;
  // Draw into this document instead of one of `format` (a recording one in tests); its
  // Finish is called as a made one's would be. Null: made by the job.
  OutputDocument* document = nullptr;
  // PDF: content streams FlateDecode-compressed.
  bool compress = false;
  // The glyphs of the pages' text embedded, a subset of a Japanese font of TrueType outlines
  // (`fontFile`; when empty, the one fontconfig finds), so that every reader draws the same
  // glyphs, with no Japanese font of its own. An HTML page embeds one unasked where its text
  // has Japanese and fontconfig finds one (see HtmlPageFont).
  bool embedFonts = false;
  std::string fontFile;
  // Worker threads the job may use besides its own; 0: as many as the machine has cores where
  // they pay (passes enough to share out).
  // The output is the same for any number.
  unsigned threads = 0;
  // Every pass in order, each reading the design afresh (the plain way, which the drawing of
  // all passes from one read must equal byte for byte).
  bool drawInOrder = false;
};

// What the outcome calls an output sent to a descriptor.
inline constexpr const char* kStandardOutputName = "standard output";

struct PlotOutcome {
  bool written = false;                  // false only when no layer was chosen
  std::string outputPath;                // the file written (the first, when there are several)
  std::vector<std::string> outputPaths;  // every file written: one, or one per page (SVG)
  // kMessageNoLayer, kMessageBadPdf, what became of a page's key that is not in its page's
  // drawing (see DrawnPages), records left out
  std::vector<std::string> messages;
  // A key was asked for on a plot without colours to key: the front end says so
  // (kMessageKeyWithoutColours), after the messages, once for a run of several plots.
  bool keyWithoutColours = false;
  // Records left out because a number they would write lies beyond what readers take (one
  // message says so); drawn in order, a record counts once for each pass that leaves it out.
  std::uint64_t recordsLeftOut = 0;
  std::uint64_t firstLeftOutLine = 0;
};

// Runs the job. Throws LaytintError when the design cannot be read or a file cannot be
// written (work files removed, an existing output kept); refuses (ErrorKind::Refused) a suffix
// that is no file name part (or, for SVG, no UTF-8), an output that is the design itself, one
// that is no regular file and one behind a symlink of another user in a folder that others may
// write to; fails a page larger than readers draw before any file is made. The SVG files of a
// plot's pages are all checked before the first is drawn, and take their names together once
// all are complete.
PlotOutcome RunPlotJob(const PlotJob& job);

// Whether `suffix` can name an output beside the design: not "." or "..", no "/" and no NUL.
// (A backslash is an ordinary character here.)
bool IsValidSuffix(std::string_view suffix);

// The output format a command line asks for: `format` ("pdf", "svg" or "html"); when empty,
// as the output's name ends (.svg, .html, either case), else PDF.
OutputFormat ChosenFormat(std::string_view format, std::string_view outputPath);

// What a command line refuses of its output options before any design is read: compression
// outside PDF, a font file given an empty name (`fontNamed`: the option was given). Returns
// the message, or nothing. A font file implies embedding:
// `embedFonts` is set then.
std::optional<std::string> RefusedOutputOptions(OutputFormat format, bool compress, bool fontNamed,
                                                const std::string& fontFile, bool& embedFonts);

// The design of a job and its file, opened once: loaded from it, unless the job has the
// design loaded already (then the file is opened as it stands now, to be read again).
struct JobDesign {
  std::optional<DesignInUse> loadedHere;
  const DesignInUse* loaded = nullptr;
  DesignSource source;  // open

  const DesignInUse& Design() const { return loaded != nullptr ? *loaded : *loadedHere; }
};

// The load of every job, also of one that only describes its design. Throws LaytintError when
// the design cannot be read.
JobDesign LoadJobDesign(const PlotJob& job);

// Where the job's output goes: its path, the default beside the design
// (<folder><base>_<suffix>.PDF, ".svg" for SVG), or the name of its descriptor.
std::string JobOutputPath(const PlotJob& job, const DesignInUse& design);

// The density map's grid of `design` as a save computes it, from its file as it stands now (the
// window computes it when its box is ticked, and hands it to its saves). Throws LaytintError
// when the file cannot be read.
std::shared_ptr<const DensityGrid> ComputeDensity(const DesignInUse& design,
                                                  const ProgressFn& progress = {});

// Seed from the clock, for plots without an explicit seed.
std::uint64_t ClockSeed();

}  // namespace laytint
