#pragma once
// The one-page PDF 1.2 document of a "PDF save": the page's content drawn into work file A
// (and segment files for drawing ahead of its place), then wrapped into the fixed object
// template, with the cross-reference table and trailer, into the output's temporary file,
// which takes the output's name once complete. It knows nothing of the design or the options:
// it is given a page, a canvas style and where its files go.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/save_files.h"

namespace laytint {

class ContentStream;
class PdfCanvas;
class SegmentsOfSave;

class PdfDocument final : public OutputDocument {
 public:
  // Creates work file A and writes the content's prologue.
  PdfDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style);
  ~PdfDocument() override;

  Canvas& Page() override;
  ContentSegments* Segments() override;
  // Header (WritePdfHeader), content, "endstream", "endobj", cross-reference table and trailer
  // (WriteXrefTrailer). A table with fewer than nine objects gives kMessageBadPdf.
  std::vector<std::string> Finish(const std::function<void()>& checkCancel) override;

 private:
  SaveFiles& files_;
  const PageSetup& page_;
  std::unique_ptr<SaveFile> content_;
  std::unique_ptr<ContentStream> stream_;
  std::unique_ptr<PdfCanvas> canvas_;
  std::unique_ptr<SegmentsOfSave> segments_;
};

}  // namespace laytint
