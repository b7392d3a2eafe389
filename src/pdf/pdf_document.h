#pragma once
// The PDF 1.2 document of a save: each page's content drawn into a work file of its own (and
// segment files for drawing ahead of its place), then wrapped into the document's objects, with
// the cross-reference table and trailer, into the output's temporary file, which takes the
// output's name once complete. The one-page document is the fixed object template; pages with
// bookmarks and compressed content have their objects worked out as they are written. It knows
// nothing of the design or the options: it is given a page, a canvas style and where its files go.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "draw/save_files.h"

namespace laytint {

class ContentStream;
class EmbeddedFont;
class PdfCanvas;
class SegmentsOfSave;

// The page's size as the MediaBox line writes it: a sheet's sides right-aligned in four
// characters each (" 842  595"), an oversize page's in the number format ("550.456 3040").
std::string MediaBoxText(const PageSetup& page);

// Called as the output's bytes are written (`written` so far); throws to cancel.
using CopyReport = std::function<void(std::uint64_t written)>;

// The shape of the document beyond the one page of the fixed template.
struct PdfLayout {
  // One page for each name, in order, each with an outline entry (a bookmark) of that name
  // (UTF-8), the document opening with the outline shown. None: one page, no outline.
  std::vector<std::string> pageNames;
  // Content streams FlateDecode-compressed (zlib).
  bool compress = false;
  unsigned threads = 0;  // of the compression; 0: as many as the machine has cores
  // The page font's glyphs embedded from this font (a subset of those the text draws); none:
  // the font is named only, and readers draw it with a Japanese font of their own.
  EmbeddedFont* font = nullptr;
};

class PdfDocument final : public OutputDocument {
 public:
  // Creates each page's work file and writes its content's prologue. Without pages named,
  // compression or a font embedded, the document is the fixed one-page template; otherwise its
  // objects, offsets and lengths are worked out as it is written.
  PdfDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style,
              PdfLayout layout = {});
  ~PdfDocument() override;

  using OutputDocument::Page;
  using OutputDocument::Segments;
  std::size_t PageCount() const override;
  Canvas& Page(std::size_t index) override;
  ContentSegments* Segments(std::size_t index) override;
  // A page after the others; the document is then worked out as it is written (its pages with
  // outline entries where the pages are named).
  Canvas* AddPage(const std::string& name) override;
  // The template: header (WritePdfHeader), content, "endstream", "endobj", cross-reference
  // table and trailer (WriteXrefTrailer); a table with fewer than nine objects gives
  // kMessageBadPdf.
  std::vector<std::string> Finish(const std::function<void()>& checkCancel) override;

 private:
  struct PageContent;
  void WriteTemplateDocument(ContentStream& pdf, const CopyReport& report,
                             std::vector<std::string>& messages);
  void WriteComputedDocument(ContentStream& pdf, const CopyReport& report);

  SaveFiles& files_;
  const PageSetup& page_;
  CanvasStyle style_;
  PdfLayout layout_;
  std::vector<std::unique_ptr<PageContent>> pages_;
  // Kept until the document goes: files committed with others take their names after Finish.
  std::unique_ptr<SaveFile> output_;
};

}  // namespace laytint
