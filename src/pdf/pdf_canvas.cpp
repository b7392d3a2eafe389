#include "pdf/pdf_canvas.h"

#include <cmath>

#include "layers/colour_palette.h"
#include "util/number_text.h"

namespace laytint {

namespace {

constexpr double kDefaultWidth = 500;        // what a width of 0 asks for, design units
constexpr double kDesignUnitsPerMm = 10000;  // 1/10000 mm
constexpr double kCircleControl = 0.55;      // control points at 0.55 of the radius
constexpr double kThinnestWidth = 0.01;      // below this the width line writes "0.1"
constexpr double kRectangleUnit = 10;        // rectangle sides come in tens of design units

// The largest number written: readers parse a number without a fraction as an integer, and
// refuse one beyond 32 bits (qpdf, pdftoppm). Numbers with a fraction are held to it too.
constexpr double kMaxWrittenNumber = 2147483647;

bool Writable(double value) { return std::fabs(value) <= kMaxWrittenNumber; }  // NaN: false

template <std::size_t N>
bool AllWritable(const double (&values)[N]) {
  for (const double value : values) {
    if (!Writable(value)) return false;
  }
  return true;
}

// Page coordinates are cut, not rounded, to 0.01 point.
double CutToHundredths(double value) { return std::floor(value * 100) / 100; }

void AppendPair(std::string& line, double x, double y) {
  AppendNumber(line, x);
  line += ' ';
  AppendNumber(line, y);
}

// `fill` becomes the stroke colour operator in its fill form: every "RG" becomes "rg".
void AssignFillForm(std::string& fill, std::string_view strokeColour) {
  fill.assign(strokeColour);
  for (std::size_t at = fill.find("RG"); at != std::string::npos; at = fill.find("RG", at)) {
    fill.replace(at, 2, "rg");
  }
}

}  // namespace

double ToPoints(double designLength, double scale) {
  return scale * (std::floor((designLength / 100) * kPointsPerMm) / 100);
}

PagePoint MapPoint(double x, double y, const PageSetup& page, double scale, bool mirror) {
  double X = page.PageOffsetX + ToPoints(x, scale);
  const double Y = page.PageOffsetY + ToPoints(y, scale);
  if (mirror) X = page.MirrorOffset - X;
  return {CutToHundredths(X), CutToHundredths(Y)};
}

PdfCanvas::PdfCanvas(ContentStream& stream, const PageSetup& page, const PlotSettings& settings)
    : stream_(stream), page_(page), settings_(settings) {
  line_.reserve(256);
}

void PdfCanvas::BeginContent() {
  // Round caps and joins for the whole page: a line whose ends coincide paints a disc.
  stream_.WriteLine("1 J");
  stream_.WriteLine("1 j");
  stream_.WriteLine("1 J");
  stream_.WriteLine("1 j");
  stream_.WriteLine("0 0 0 RG");
  stream_.WriteLine("0.20 w");
  widthSet_ = false;  // "0.20 w" equals no width: the first width asked for is written
  widthKnown_ = true;
  CurrentWidth_ = 0;
  startLines_.clear();
  SetCurrentColour("0 0 0 RG");
}

void PdfCanvas::WriteLine(std::string_view line) { stream_.WriteLine(line); }

std::string ResolveStartDependentLine(const StartDependentLine& line, const DrawingState& start) {
  std::string bytes;
  switch (line.kind) {
    case StartDependentLine::Kind::ColourUnlessCurrent:
      if (line.text != start.colour) bytes = line.text;
      break;
    case StartDependentLine::Kind::WidthUnlessCurrent:
      if (!(start.widthSet && start.width == line.width)) bytes = line.text;
      break;
    case StartDependentLine::Kind::StartFillColour:
      AssignFillForm(bytes, start.colour);
      break;
    case StartDependentLine::Kind::StartColour:
      bytes = start.colour;
      break;
  }
  if (!bytes.empty()) bytes += "\r\n";
  return bytes;
}

void PdfCanvas::BeginSegment() {
  ForgetColour();
  widthKnown_ = false;
  widthSet_ = false;
  CurrentWidth_ = 0;
  startLines_.clear();
}

DrawingState PdfCanvas::EndState(const DrawingState& start) const {
  DrawingState end = start;
  if (ColourKnown()) end.colour = ColourText();
  if (widthKnown_) {
    end.widthSet = widthSet_;
    end.width = CurrentWidth_;
  }
  return end;
}

void PdfCanvas::ContinueFrom(const DrawingState& state) {
  SetCurrentColour(state.colour);
  widthKnown_ = true;
  widthSet_ = state.widthSet;
  CurrentWidth_ = state.width;
}

void PdfCanvas::KeepStartLine(StartDependentLine::Kind kind, std::string_view text,
                              double width) {
  StartDependentLine& line = startLines_.emplace_back();
  line.offset = stream_.BytesWritten();
  line.kind = kind;
  line.text.assign(text);
  line.width = width;
}

void PdfCanvas::WriteFirstColour(std::string_view colour, bool unlessCurrent) {
  if (unlessCurrent) {
    KeepStartLine(StartDependentLine::Kind::ColourUnlessCurrent, colour);
  } else {
    stream_.WriteLine(colour);
  }
}

bool PdfCanvas::WidthWritable(double widthPoints) const {
  // Only solid display writes widths; below kThinnestWidth "0.1" is written.
  return !settings_.OPT1 || widthPoints < kThinnestWidth || Writable(widthPoints);
}

void PdfCanvas::SetLineWidth(double widthPoints) {
  if (!settings_.OPT1) return;
  if (widthKnown_ && widthSet_ && widthPoints == CurrentWidth_) return;
  // The width asked for is remembered, not the one written: 1 and 2 design units both
  // write "0.1 w".
  widthSet_ = true;
  CurrentWidth_ = widthPoints;
  line_.clear();
  if (widthPoints < kThinnestWidth) {
    line_ += "0.1";
  } else {
    AppendNumber(line_, widthPoints);
  }
  line_ += " w";
  if (!widthKnown_) {
    // The first width of a segment: written unless the drawing before left this very width.
    widthKnown_ = true;
    KeepStartLine(StartDependentLine::Kind::WidthUnlessCurrent, line_, widthPoints);
    return;
  }
  stream_.WriteLine(line_);
}

void PdfCanvas::DrawLine(double width, double x1, double y1, double x2, double y2, double colour) {
  if (width == 0) width = kDefaultWidth;
  const double scale = settings_.BAIRITU;
  const PagePoint from = MapPoint(x1, y1, page_, scale, settings_.OPT2);
  const PagePoint to = MapPoint(x2, y2, page_, scale, settings_.OPT2);
  const double widthPoints = scale * (kPointsPerMm * (width / kDesignUnitsPerMm));
  if (!AllWritable({from.X, from.Y, to.X, to.Y}) || !WidthWritable(widthPoints)) {
    NoteLeftOut();
    return;
  }
  if (colour != kKeepColour) WriteColour(StrokeColour(colour));
  SetLineWidth(widthPoints);
  // The move and the line go out as one write holding both lines.
  line_.clear();
  AppendPair(line_, from.X, from.Y);
  line_ += " m\r\n";
  AppendPair(line_, to.X, to.Y);
  line_ += " l";
  stream_.WriteLine(line_);
  stream_.WriteLine("S");
}

void PdfCanvas::DrawCircle(double width, double cx, double cy, double radius, double colour) {
  if (width == 0) width = kDefaultWidth;
  const double scale = settings_.BAIRITU;
  const double c = ToPoints(cx, scale);
  const double d = ToPoints(cy, scale);
  const double r = ToPoints(radius, scale);
  const double k = kCircleControl * r;
  const double ox = page_.PageOffsetX;
  const double oy = page_.PageOffsetY;
  double x[5] = {ox + c, ox + (c + k), ox + (c + r), ox + (c - k), ox + (c - r)};
  double y[5] = {oy + d, oy + (d + k), oy + (d + r), oy + (d - k), oy + (d - r)};
  for (int i = 0; i < 5; ++i) {
    if (settings_.OPT2) x[i] = page_.MirrorOffset - x[i];
    x[i] = CutToHundredths(x[i]);
    y[i] = CutToHundredths(y[i]);
  }
  const double widthPoints = scale * (kPointsPerMm * (width / kDesignUnitsPerMm));
  if (!AllWritable(x) || !AllWritable(y) || !WidthWritable(widthPoints)) {
    NoteLeftOut();
    return;
  }
  if (colour != kKeepColour) WriteColour(StrokeColour(colour));
  SetLineWidth(widthPoints);

  // Four quarters from angle 0 through the top, the left and the bottom, each stroked alone.
  struct Quarter {
    int startX, startY;
    int c1x, c1y, c2x, c2y, endX, endY;
  };
  static constexpr Quarter kQuarters[4] = {
      {2, 0, 2, 1, 1, 2, 0, 2},
      {0, 2, 3, 2, 4, 1, 4, 0},
      {4, 0, 4, 3, 3, 4, 0, 4},
      {0, 4, 1, 4, 2, 3, 2, 0},
  };
  for (const Quarter& q : kQuarters) {
    line_.clear();
    AppendPair(line_, x[q.startX], y[q.startY]);
    line_ += " m";
    stream_.WriteLine(line_);
    line_.clear();
    AppendPair(line_, x[q.c1x], y[q.c1y]);
    line_ += ' ';
    AppendPair(line_, x[q.c2x], y[q.c2y]);
    line_ += ' ';
    AppendPair(line_, x[q.endX], y[q.endY]);
    line_ += " c";
    stream_.WriteLine(line_);
    stream_.WriteLine("S");
  }
}

void PdfCanvas::FillRectangle(double cx, double cy, double width, double height, double colour) {
  const double scale = settings_.BAIRITU;
  const double hx = std::floor(width / 2) * kRectangleUnit;
  const double hy = std::floor(height / 2) * kRectangleUnit;
  double left = page_.PageOffsetX + ToPoints(cx - hx, scale);
  double right = page_.PageOffsetX + ToPoints(cx + hx, scale);
  const double top = CutToHundredths(page_.PageOffsetY + ToPoints(cy + hy, scale));
  const double bottom = CutToHundredths(page_.PageOffsetY + ToPoints(cy - hy, scale));
  if (settings_.OPT2) {
    left = page_.MirrorOffset - left;
    right = page_.MirrorOffset - right;
  }
  left = CutToHundredths(left);
  right = CutToHundredths(right);
  if (!AllWritable({left, right, top, bottom})) {
    NoteLeftOut();
    return;
  }
  if (colour != kKeepColour) WriteColour(StrokeColour(colour));

  stream_.WriteLine("q");
  // The fill colour is the stroke colour in its fill form.
  if (ColourKnown()) {
    AssignFillForm(line_, ColourText());
    stream_.WriteLine(line_);
  } else {
    KeepStartLine(StartDependentLine::Kind::StartFillColour, {});
  }
  const PagePoint corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
  for (int i = 0; i < 4; ++i) {
    line_.clear();
    AppendPair(line_, corners[i].X, corners[i].Y);
    line_ += i == 0 ? " m" : " l";
    stream_.WriteLine(line_);
  }
  stream_.WriteLine("f");
  stream_.WriteLine("Q");
  if (ColourKnown()) {
    stream_.WriteLine(ColourText());
  } else {
    KeepStartLine(StartDependentLine::Kind::StartColour, {});
  }
}

}  // namespace laytint
