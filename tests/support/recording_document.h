#pragma once
// An output document that records what is drawn on its page (see RecordingCanvas) and writes
// no file: a plot job run into it shows the drawing calls of the whole plot.
#include <functional>
#include <string>
#include <vector>

#include "draw/output_document.h"
#include "support/recording_canvas.h"

namespace laytint::testing {

class RecordingDocument final : public OutputDocument {
 public:
  using OutputDocument::Page;
  using OutputDocument::Segments;
  Canvas& Page(std::size_t) override { return canvas; }
  ContentSegments* Segments(std::size_t) override { return nullptr; }
  std::vector<std::string> Finish(const std::function<void()>& checkCancel) override {
    if (checkCancel) checkCancel();
    finished = true;
    return {};
  }

  RecordingCanvas canvas;
  bool finished = false;
};

}  // namespace laytint::testing
