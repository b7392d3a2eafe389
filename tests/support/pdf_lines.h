#pragma once
// A real PDF canvas writing to memory, read back as its content-stream lines: drawing code
// tested through it sees the very text a save writes. Each line is given as
// "WriteLine(<line>)".
#include <string>
#include <vector>

#include "draw/page_setup.h"
#include "pdf/content_stream.h"
#include "pdf/pdf_canvas.h"
#include "support/pdf_golden.h"

namespace laytint::testing {

class PdfLines {
 public:
  explicit PdfLines(const CanvasStyle& style = {}) : canvas_(stream_, page_, style) {}
  operator Canvas&() { return canvas_; }  // NOLINT: drawn on as a canvas
  PdfCanvas& canvas() { return canvas_; }

  std::vector<std::string> calls() {
    stream_.Close();
    std::vector<std::string> lines;
    for (const std::string& line : SplitCrLf(file_.Bytes())) {
      lines.push_back("WriteLine(" + line + ")");
    }
    return lines;
  }

 private:
  MemoryFile file_{"content"};
  ContentStream stream_{file_};
  PageSetup page_;
  PdfCanvas canvas_;
};

}  // namespace laytint::testing
