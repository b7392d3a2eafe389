#pragma once
// The documents of a plot, of the job's format, and the files they go to: one PDF with a page
// for each plan; an SVG file for each page (named after its page when there are several),
// which take their names together; or the job's own document.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/plot_job.h"
#include "design/design_in_use.h"
#include "draw/embedded_font.h"
#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/save_files.h"
#include "html/html_document.h"
#include "plot/draw_pages.h"
#include "plot/page_plan.h"

namespace laytint {

// The file of one page of several: "_<page name>" before the extension of `outputPath`.
std::string PageOutputPath(const std::string& outputPath, const std::string& pageName);

class PlotOutputs {
 public:
  // Makes the documents for `plans` of `design`, read through `openSource` (its file opened
  // once, whose stamp dates an HTML page), at `outputPath` (or the job's descriptor or files), PDF
  // and SVG embedding the glyphs of `font` when given. Every output's name is checked before
  // any file is made: refuses (ErrorKind::Refused) an output that is the design itself, and
  // whatever the files on disk refuse (see DiskSaveFiles). An HTML page of a comparison
  // tells `diff` (null: a plot's page). Given `commit`, every output takes its name with the
  // files of `commit` when the caller commits them all (Finish only stores them); else each
  // takes its name at Finish, the SVG files of the pages together. Everything given outlives
  // this object, and this object outlives the commit.
  PlotOutputs(const PlotJob& job, const std::vector<PagePlan>& plans, const PageSetup& page,
              const DesignInUse& design, const DesignSource& openSource,
              const std::string& outputPath, EmbeddedFont* font = nullptr,
              const HtmlDiffFacts* diff = nullptr, JointCommit* commit = nullptr);
  ~PlotOutputs();
  PlotOutputs(const PlotOutputs&) = delete;
  PlotOutputs& operator=(const PlotOutputs&) = delete;

  // The pages to draw, in the order of the plans (of the job's own document, as many as it
  // has).
  const std::vector<PageToDraw>& Pages() const { return pages_; }
  // Completes every document and gives each its name; what the front end should be told.
  // `checkCancel` is called as the bytes are copied: what it throws cancels, nothing written.
  std::vector<std::string> Finish(const std::function<void()>& checkCancel);
  // The files written (or the name of the descriptor): one, or one for each page of SVG.
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  SaveFiles& FilesFor(const std::string& path);

  const PlotJob& job_;
  const DesignInUse& design_;
  std::vector<std::unique_ptr<SaveFiles>> madeFiles_;
  std::unique_ptr<JointCommit> joint_;  // SVG, when no commit is given: the files of its pages
  std::vector<std::unique_ptr<OutputDocument>> madeDocuments_;
  std::vector<OutputDocument*> documents_;
  std::vector<PageToDraw> pages_;
  std::vector<std::string> paths_;
};

}  // namespace laytint
