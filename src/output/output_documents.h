#pragma once
// The documents an output format makes for a drawing's pages, and the files they go to: one PDF
// with a page for each plan; an SVG file for each page (named after its page when there are
// several), which take their names together; one HTML viewer page of them all; or a document
// given ready.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "draw/canvas.h"
#include "draw/embedded_font.h"
#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/plot_options.h"
#include "draw/save_files.h"
#include "html/html_document.h"
#include "plot/draw_pages.h"
#include "plot/page_plan.h"

namespace laytint {

enum class OutputFormat { Pdf, Svg, Html };

// The file of one page of several: "_<page name>" before the extension of `outputPath`.
std::string PageOutputPath(const std::string& outputPath, const std::string& pageName);

// What an HTML viewer's header tells of `design` drawn as `options` ask on `page`: its file
// name, when its file last changed (of `source`, its file as opened), the caption, the mapping,
// the layers and the nets.
HtmlFacts ViewerFactsOf(const PlotOptions& options, const PageSetup& page,
                        const DesignInUse& design, const DesignSource& source);

// What the documents are asked to be.
struct DocumentRequest {
  OutputFormat format = OutputFormat::Pdf;
  std::string path;  // the output; SVG pages of several: named after each (PageOutputPath)
  // A page for each plan, named after it (PDF bookmarks, SVG file names); else one page.
  bool namedPages = false;
  bool compress = false;         // PDF content streams FlateDecode-compressed
  unsigned threads = 0;          // PDF: what finishing its pages may use (0: as many as cores)
  EmbeddedFont* font = nullptr;  // the text's glyphs embedded from it
  // HTML without `font`: one found where the page's text needs it (see HtmlPageFont).
  bool fontWhereNeeded = false;
  CanvasStyle style;                  // the drawing's mapping and strokes
  const HtmlFacts* viewer = nullptr;  // HTML: what the page's header tells (required)

  // Where the documents go: this document (which takes the drawing as it is); else the files
  // given; else a descriptor (standard output, a pipe); else the disk, work files in
  // `workFolder`.
  OutputDocument* document = nullptr;
  SaveFiles* files = nullptr;
  int descriptor = -1;
  std::string workFolder;
  // Refused as an output: the design's file (unless its bytes are held in memory).
  const DesignSource* design = nullptr;
  // Set: every output takes its name with the files of `commit` when the caller commits them
  // all (Finish only stores them); else each takes its name at Finish, the SVG files of the
  // pages together.
  JointCommit* commit = nullptr;
};

class OutputDocuments {
 public:
  // Makes the documents for `plans` on pages set up as `page`. Every output's name is checked
  // before any file is made: refuses (ErrorKind::Refused) an output that is the design itself,
  // and whatever the files on disk refuse (see DiskSaveFiles). Everything given outlives this
  // object, and this object outlives the commit.
  OutputDocuments(const DocumentRequest& request, const std::vector<PagePlan>& plans,
                  const PageSetup& page);
  ~OutputDocuments();
  OutputDocuments(const OutputDocuments&) = delete;
  OutputDocuments& operator=(const OutputDocuments&) = delete;

  // The pages to draw, in the order of the plans (of a document given, as many as it has).
  const std::vector<PageToDraw>& Pages() const { return pages_; }
  // Completes every document and gives each its name; what the front end should be told.
  // `checkCancel` is called as the bytes are copied: what it throws cancels, nothing written.
  std::vector<std::string> Finish(const std::function<void()>& checkCancel);
  // The files written (or the name of the descriptor): one, or one for each page of SVG.
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  SaveFiles& FilesFor(const std::string& path);

  DocumentRequest request_;
  std::vector<std::unique_ptr<SaveFiles>> madeFiles_;
  std::unique_ptr<JointCommit> joint_;  // SVG, when no commit is given: the files of its pages
  std::vector<std::unique_ptr<OutputDocument>> madeDocuments_;
  std::vector<OutputDocument*> documents_;
  std::vector<PageToDraw> pages_;
  std::vector<std::string> paths_;
};

}  // namespace laytint
