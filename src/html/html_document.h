#pragma once
// One page as a self-contained HTML file: the viewer's own script and style (src/html/viewer.js
// and viewer.css, built in), and the page's drawing as typed arrays in base64, by group (layer),
// for the script to draw on a canvas. A Content-Security-Policy allows nothing from outside
// the file, so the page opens the same from a disk, a mail or a web server, offline.
//
// The drawing is held in memory until the finish writes the file (compact: an operation code
// byte and float32 numbers for each drawing call); segments are canvases of their own, drawn
// ahead and put in place in order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/save_files.h"
#include "html/html_canvas.h"

namespace laytint {

// What the viewer's header tells of the plot (UTF-8).
struct HtmlFacts {
  std::string design;   // the design's file name
  std::string date;     // the design's last change, YYYY-MM-DD HH:MM (UTC); may be empty
  std::string caption;  // the title block's caption: suffix, view, scale, sheet
  double scale = 1;
  double pointsPerMm = kPointsPerMm;  // at scale 1: the drawing's own, or a true millimetre
  bool mirror = false;
  std::vector<std::string> layers;  // the chosen layers, in drawing order
};

class HtmlDocument final : public OutputDocument {
 public:
  // Creates the output's temporary file; the file is written at the finish.
  HtmlDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style, HtmlFacts facts);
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
  std::unique_ptr<SaveFile> output_;
  std::unique_ptr<HtmlCanvas> canvas_;
  std::unique_ptr<PageSegments> segments_;
};

// `text` as the characters of a JSON string (without the quotes), safe inside a <script>
// element: '<', '>' and '&' as escapes, what is no UTF-8 as U+FFFD.
void AppendJsonText(std::string& out, std::string_view text);

// `bytes` in base64 (RFC 4648, padded).
void AppendBase64(std::string& out, std::string_view bytes);

}  // namespace laytint
