#pragma once
// One page as an SVG 1.1 file: width and height in points from the page's MediaBox, a viewBox
// in points whose y axis is flipped so that every coordinate is the PDF's own number, round caps
// and joins as a PDF page has them. The elements go straight into the output's temporary file,
// which takes the output's name once complete.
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
  // Creates the output's temporary file and writes the document's head.
  SvgDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style);
  ~SvgDocument() override;

  using OutputDocument::Page;
  using OutputDocument::Segments;
  Canvas& Page(std::size_t) override { return *canvas_; }
  // None: SVG draws every pass in order.
  ContentSegments* Segments(std::size_t) override { return nullptr; }
  std::vector<std::string> Finish(const std::function<void()>& checkCancel) override;

 private:
  SaveFiles& files_;
  std::unique_ptr<SaveFile> output_;
  std::unique_ptr<SvgCanvas> canvas_;
};

}  // namespace laytint
