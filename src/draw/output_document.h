#pragma once
// An output file being made: the page's canvas, drawing ahead of its place when the format
// offers it, and the finish that makes the complete file appear under its name.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "draw/canvas.h"

namespace laytint {

// Drawing ahead of its place, so that one read of the design serves many passes. Each segment
// is a canvas of its own, drawn on while the drawing before it is not known yet; the segments
// are placed in order after what the page's canvas has drawn, and the result is byte for byte
// what drawing the passes one after the other on the page's canvas makes.
class ContentSegments {
 public:
  virtual ~ContentSegments() = default;
  // A new segment, placed after those added before it.
  virtual Canvas& Add() = 0;
  // Places the segments added since the last call after what the page's canvas has drawn so
  // far; the page's canvas goes on from the state the last of them leaves. `checkCancel` is
  // called as the segments' bytes are copied (where a format copies them now): what it throws
  // cancels.
  virtual void Place(const std::function<void()>& checkCancel) = 0;
};

class OutputDocument {
 public:
  virtual ~OutputDocument() = default;
  // The pages, made with the document (a format that holds one page per file has one).
  virtual std::size_t PageCount() const { return 1; }
  virtual Canvas& Page(std::size_t index) = 0;
  // Null when the document draws every pass in order on the page's canvas.
  virtual ContentSegments* Segments(std::size_t index) = 0;
  // A further page after the others, named `name` (UTF-8) where the pages are named; its canvas
  // draws in order, from the content's start. Null where the format holds no further page.
  virtual Canvas* AddPage(const std::string& name) {
    static_cast<void>(name);
    return nullptr;
  }
  // The first (or only) page.
  Canvas& Page() { return Page(0); }
  ContentSegments* Segments() { return Segments(0); }
  // Completes the file and gives it its name. `checkCancel` is called as the bytes are copied
  // and once more just before the file takes its name: what it throws cancels, and nothing is
  // written. Returns what the front end should be told (a structure check that failed, say).
  virtual std::vector<std::string> Finish(const std::function<void()>& checkCancel) = 0;
};

}  // namespace laytint
