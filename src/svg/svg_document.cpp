#include "svg/svg_document.h"

#include "util/number_text.h"

namespace laytint {

SvgDocument::SvgDocument(SaveFiles& files, const PageSetup& page, const CanvasStyle& style)
    : files_(files), output_(files.CreateOutput()) {
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  head += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  AppendNumber(head, page.widthPt);
  head += "pt\" height=\"";
  AppendNumber(head, page.heightPt);
  head += "pt\" viewBox=\"0 0 ";
  AppendNumber(head, page.widthPt);
  head += ' ';
  AppendNumber(head, page.heightPt);
  head += "\">\n";
  head += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // y up, as on a PDF page; round caps and joins, as the PDF's prologue sets them.
  head += "<g transform=\"matrix(1 0 0 -1 0 ";
  AppendNumber(head, page.heightPt);
  head += ")\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  output_->Write(head);
  canvas_ = std::make_unique<SvgCanvas>(*output_, page, style);
}

SvgDocument::~SvgDocument() = default;

std::vector<std::string> SvgDocument::Finish(const std::function<void()>& checkCancel) {
  canvas_->Flush();
  output_->Write("</g>\n</svg>\n");
  files_.Commit(*output_, checkCancel);
  return {};
}

}  // namespace laytint
