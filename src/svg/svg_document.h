#pragma once
// One page as an SVG 1.1 file: width and height in points from the page's size, a viewBox in
// points whose y axis is flipped so that every coordinate is the page's own number, round caps
// and joins. The page's elements go straight into the output's temporary file, which takes the
// output's name once complete; those drawn ahead of their place (segments) go into work files
// first and are copied in when placed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/save_files.h"
#include "svg/svg_canvas.h"

namespace laytint {

class SvgDocument final : public OutputDocument {
 public:
  // Creates the output's temporary file and writes the document's head. With `font`, the
  // document ends with a style sheet whose @font-face holds the subset of the glyphs drawn (as
  // a data URL), and its text names that face first.
  SvgDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style,
              EmbeddedFont* font = nullptr);
  ~SvgDocument() override;

  using OutputDocument::Page;
  using OutputDocument::Segments;
  Canvas& Page(std::size_t) override { return *canvas_; }
  ContentSegments* Segments(std::size_t) override;
  std::vector<std::string> Finish(const std::function<void()>& checkCancel) override;

 private:
  class PageSegments;

  SaveFiles& files_;
  EmbeddedFont* font_;
  std::unique_ptr<SaveFile> output_;
  std::unique_ptr<SvgCanvas> canvas_;
  std::unique_ptr<PageSegments> segments_;
};

}  // namespace laytint
