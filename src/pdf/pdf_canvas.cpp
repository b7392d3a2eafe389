#include "pdf/pdf_canvas.h"

namespace laytint {
// Not built yet.
double ToPoints(double, double) { return 0; }
PagePoint MapPoint(double, double, const PageSetup&, double, bool) { return {0, 0}; }
PdfCanvas::PdfCanvas(ContentStream& stream, const PageSetup& page, const PlotSettings& settings) : stream_(stream), page_(page), settings_(settings) {}
void PdfCanvas::BeginContent() {}
void PdfCanvas::DrawLine(double, double, double, double, double, double) {}
void PdfCanvas::DrawCircle(double, double, double, double, double) {}
void PdfCanvas::FillRectangle(double, double, double, double, double) {}
void PdfCanvas::WriteLine(std::string_view) {}
void PdfCanvas::SetLineWidth(double) {}
}  // namespace laytint
