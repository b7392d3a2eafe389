#pragma once
// One page as a self-contained HTML file: the viewer's own script and style (src/html/viewer_*.js
// and viewer.css, built in; a comparison's page adds src/html/diff_viewer.js after them), and the
// page's drawing (HtmlCanvas's stream, its groups (layers) one after the other) compressed and in
// base64, for the script to draw on a canvas; a plot's page adds the design's lands and arcs
// (viewer_records.h) the same way, for what a click names. A Content-Security-Policy allows
// nothing from outside the file, so the page opens the same from a disk, a mail or a web server,
// offline.
//
// The drawing goes to a work file as it is drawn, and segments (drawn ahead) to work files of
// their own, copied after it when placed; the finish reads the records to a work file of their
// own and writes the page around both. Memory stays bounded whatever the design's size.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "draw/embedded_font.h"
#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/save_files.h"
#include "html/html_canvas.h"
#include "html/viewer_records.h"
#include "plot/ink_grid.h"

namespace laytint {

// What a comparison of two revisions adds to a viewer's page: its drawing's groups are named
// "<layer>/<class>" (unchanged, reassigned, added, removed; every layer's unchanged groups
// under all the changes, and a layer's removed drawing in two groups, under the added and its
// edge over it), and the viewer shows the old design, the new one and the changes, each
// switched on and off, with these counts beside each layer and the class colours as a key.
struct HtmlDiffLayer {
  std::string name;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  std::uint64_t reassigned = 0;
  std::uint64_t unchanged = 0;
};
// One class of a comparison's elements: the name its groups end in, its colour and its text,
// as the drawing's key gives them.
struct HtmlDiffClass {
  std::string name;
  Colour colour;
  std::string keyText;
};
// One cluster of the change list, for the page to go from one change to the next: its number
// in the list (1..), layer, class, elements and nets as the list tells them, and its ring (see
// ChangeMarkers) in page points.
struct HtmlDiffCluster {
  std::uint64_t number = 0;
  std::string layer;
  std::string elementClass;
  std::uint64_t elements = 0;
  std::string nets;  // UTF-8
  PagePoint centrePt{0, 0};
  double radiusPt = 0;
};
struct HtmlDiffFacts {
  std::string oldDesign;  // file names (UTF-8)
  std::string newDesign;
  double offsetMm[2] = {0, 0};         // the old design moved by
  std::vector<HtmlDiffLayer> layers;   // those with an element in either design, in drawing order
  std::vector<HtmlDiffClass> classes;  // in the key's order
  std::vector<HtmlDiffCluster> clusters;  // in the change list's order
  PageBox boardPt;                        // both designs' extents on the page, the old one moved
};

// What the viewer's header tells of the plot (UTF-8).
struct HtmlFacts {
  std::string design;   // the design's file name
  std::string date;     // the design's last change, YYYY-MM-DD HH:MM (UTC); may be empty
  std::string caption;  // the title block's caption: suffix, view, scale, sheet
  double scale = 1;
  double pointsPerMm = kPointsPerMm;  // at scale 1: the drawing's own, or a true millimetre
  bool mirror = false;
  std::vector<std::string> layers;  // the chosen layers, in drawing order
  // The design's extents on the page (see BoardOnPage): what the viewer fits at first.
  std::optional<PageBox> boardPt;
  // Net name by net number, as the design's net configuration holds them (CP932): the viewer
  // finds and names nets by them.
  NetNames netNames;
  // The designs whose PAD, VIA and ARC records the page carries for what a click names (see
  // viewer_records.h): a plot's design; a comparison's two, the old one moved as compared.
  // None: the page names what a click hits by its drawing alone.
  std::vector<ViewerRecordSource> records;
  std::optional<HtmlDiffFacts> diff;  // a comparison's page
};

// The font the page's own text (its title block, captions, layer and net names, key, and the
// viewer's labels) is drawn in, a subset of it embedded as an @font-face, so that a machine
// without a Japanese font shows that text all the same: `font` when given (--embed-fonts);
// else, when `whereNeeded` and the text from the design has a character outside ASCII, the
// font fontconfig offers (EmbeddedFont::Load), the page going without, and a note saying so,
// where it offers none.
struct HtmlPageFont {
  EmbeddedFont* font = nullptr;
  bool whereNeeded = false;
};

class HtmlDocument final : public OutputDocument {
 public:
  // Creates the output's temporary file and the drawing's work file; the output is written at
  // the finish.
  HtmlDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style, HtmlFacts facts,
               HtmlPageFont font = {});
  ~HtmlDocument() override;

  using OutputDocument::Page;
  using OutputDocument::Segments;
  Canvas& Page(std::size_t) override { return *canvas_; }
  ContentSegments* Segments(std::size_t) override;
  std::vector<std::string> Finish(const std::function<void()>& checkCancel) override;

 private:
  class PageSegments;

  SaveFiles& files_;
  const PageSetup& page_;
  HtmlFacts facts_;
  HtmlPageFont font_;
  std::unique_ptr<SaveFile> output_;
  std::unique_ptr<SaveFile> drawing_;  // the page's drawing, in its work file
  std::unique_ptr<HtmlCanvas> canvas_;
  std::unique_ptr<PageSegments> segments_;
};

}  // namespace laytint
