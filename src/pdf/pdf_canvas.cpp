#include "pdf/pdf_canvas.h"

#include <charconv>
#include <cmath>

#include "util/cp932.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

constexpr double kThinnestWidth = 0.01;  // below this the width line writes "0.1"

template <std::size_t N>
bool AllWritable(const double (&values)[N]) {
  for (const double value : values) {
    if (!Writable(value)) return false;
  }
  return true;
}

void AppendPair(std::string& line, double x, double y) {
  AppendNumber(line, x);
  line += ' ';
  AppendNumber(line, y);
}

void AppendColour(std::string& line, const Colour& colour, std::string_view op) {
  AppendNumber(line, colour.red);
  line += ' ';
  AppendNumber(line, colour.green);
  line += ' ';
  AppendNumber(line, colour.blue);
  line += ' ';
  line += op;
}

// Like printf "%.2f", correctly rounded, never locale-dependent.
std::string_view FixedTwo(double value, char (&buf)[64]) {
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return std::string_view(buf, static_cast<std::size_t>(result.ptr - buf));
}

// A polygon corner coordinate rounded to two decimals, then in the drawing's number format.
// Corners are written only within ±2147483647, where the "%.2f" text has at most 12 digits
// before the point and so at most 15 significant digits: the number format of the rounded
// double is that text without its trailing zeros and point.
void AppendRoundedCoordinate(std::string& out, double value) {
  char buf[64];
  std::string_view fixed = FixedTwo(value, buf);
  while (fixed.back() == '0') fixed.remove_suffix(1);
  if (fixed.back() == '.') fixed.remove_suffix(1);
  if (fixed == "-0") fixed.remove_prefix(1);
  out += fixed;
}

// A fill colour component as "%.2f" writes it, but "0.00" for a slightly negative value.
void AppendComponent(std::string& out, double value) {
  char buf[64];
  std::string_view fixed = FixedTwo(value, buf);
  if (fixed == "-0.00") fixed.remove_prefix(1);
  out += fixed;
}

// A PDF literal string holds any bytes except unbalanced parentheses and backslashes, which
// are escaped; CR and LF are escaped too, so the text stays one line of the stream. The text
// is CP932: a trail byte 0x5C of a double-byte character (表 = 95 5C) is escaped like any
// other, since a PDF reader unescapes bytes before it decodes characters.
void AppendEscaped(std::string& out, std::string_view cp932) {
  for (const char c : cp932) {
    switch (c) {
      case '\\':
      case '(':
      case ')':
        out += '\\';
        out += c;
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

std::string StrokeColourOperator(const Colour& colour) {
  std::string line;
  AppendColour(line, colour, "RG");
  return line;
}

PdfCanvas::PdfCanvas(ContentStream& stream, const PageSetup& page, const CanvasStyle& style)
    : stream_(stream), page_(page), style_(style) {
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
  colour_ = kBlackColour;
  colourKnown_ = true;
}

std::string ResolveStartDependentLine(const StartDependentLine& line, const DrawingState& start) {
  std::string bytes;
  switch (line.kind) {
    case StartDependentLine::Kind::ColourUnlessCurrent:
      if (line.colour != start.colour) AppendColour(bytes, line.colour, "RG");
      break;
    case StartDependentLine::Kind::WidthUnlessCurrent:
      if (!(start.widthSet && start.width == line.width)) bytes = line.text;
      break;
    case StartDependentLine::Kind::StartFillColour:
      AppendColour(bytes, start.colour, "rg");
      break;
    case StartDependentLine::Kind::StartColour:
      AppendColour(bytes, start.colour, "RG");
      break;
  }
  if (!bytes.empty()) bytes += "\r\n";
  return bytes;
}

void PdfCanvas::BeginSegment() {
  colourKnown_ = false;
  widthKnown_ = false;
  widthSet_ = false;
  CurrentWidth_ = 0;
  startLines_.clear();
}

DrawingState PdfCanvas::EndState(const DrawingState& start) const {
  DrawingState end = start;
  if (colourKnown_) end.colour = colour_;
  if (widthKnown_) {
    end.widthSet = widthSet_;
    end.width = CurrentWidth_;
  }
  return end;
}

void PdfCanvas::ContinueFrom(const DrawingState& state) {
  colour_ = state.colour;
  colourKnown_ = true;
  widthKnown_ = true;
  widthSet_ = state.widthSet;
  CurrentWidth_ = state.width;
}

void PdfCanvas::KeepStartLine(StartDependentLine::Kind kind, std::string_view text,
                              const Colour& colour, double width) {
  StartDependentLine& line = startLines_.emplace_back();
  line.offset = stream_.BytesWritten();
  line.kind = kind;
  line.colour = colour;
  line.text.assign(text);
  line.width = width;
}

void PdfCanvas::SetColour(const Colour& colour) {
  line_.clear();
  AppendColour(line_, colour, "RG");
  stream_.WriteLine(line_);
  colour_ = colour;
  colourKnown_ = true;
}

void PdfCanvas::ChangeColour(const Colour& colour) {
  if (!colourKnown_) {
    // The first colour of a segment: written unless the drawing before left this very colour.
    KeepStartLine(StartDependentLine::Kind::ColourUnlessCurrent, {}, colour);
    colour_ = colour;
    colourKnown_ = true;
    return;
  }
  if (colour != colour_) SetColour(colour);
}

// The current stroke colour written again, as a stroke ("RG") or a fill ("rg") colour.
void PdfCanvas::WriteCurrentColour(bool fillForm) {
  if (!colourKnown_) {
    KeepStartLine(fillForm ? StartDependentLine::Kind::StartFillColour
                           : StartDependentLine::Kind::StartColour);
    return;
  }
  line_.clear();
  AppendColour(line_, colour_, fillForm ? "rg" : "RG");
  stream_.WriteLine(line_);
}

bool PdfCanvas::WidthWritable(double widthPoints) const {
  // Only solid display writes widths; below kThinnestWidth "0.1" is written.
  return !style_.widths || widthPoints < kThinnestWidth || Writable(widthPoints);
}

void PdfCanvas::SetLineWidth(double widthPoints) {
  if (!style_.widths) return;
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
    KeepStartLine(StartDependentLine::Kind::WidthUnlessCurrent, line_, {}, widthPoints);
    return;
  }
  stream_.WriteLine(line_);
}

void PdfCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  const PagePoint from = MapPoint(x1, y1, page_, style_.scale, style_.mirror);
  const PagePoint to = MapPoint(x2, y2, page_, style_.scale, style_.mirror);
  const double widthPoints = StrokeWidthPt(width, style_.scale);
  if (!AllWritable({from.X, from.Y, to.X, to.Y}) || !WidthWritable(widthPoints)) {
    NoteLeftOut();
    return;
  }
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

void PdfCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  const CirclePoints circle = MapCircle(cx, cy, radius, page_, style_);
  const double(&x)[5] = circle.x;
  const double(&y)[5] = circle.y;
  const double widthPoints = StrokeWidthPt(width, style_.scale);
  if (!AllWritable(x) || !AllWritable(y) || !WidthWritable(widthPoints)) {
    NoteLeftOut();
    return;
  }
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

void PdfCanvas::FillRectangle(double cx, double cy, double width, double height) {
  const PageRectangle rect = MapRectangle(cx, cy, width, height, page_, style_);
  const double left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
  if (!AllWritable({left, right, top, bottom})) {
    NoteLeftOut();
    return;
  }

  stream_.WriteLine("q");
  // The fill colour is the stroke colour in its fill form.
  WriteCurrentColour(true);
  const PagePoint corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
  for (int i = 0; i < 4; ++i) {
    line_.clear();
    AppendPair(line_, corners[i].X, corners[i].Y);
    line_ += i == 0 ? " m" : " l";
    stream_.WriteLine(line_);
  }
  stream_.WriteLine("f");
  stream_.WriteLine("Q");
  WriteCurrentColour(false);
}

void PdfCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  for (const PagePoint& p : cornersPt) {
    if (!Writable(p.X) || !Writable(p.Y)) {
      NoteLeftOut();
      return;
    }
  }
  stream_.WriteLine("q");
  line_.clear();
  AppendComponent(line_, fill.red);
  line_ += ' ';
  AppendComponent(line_, fill.green);
  line_ += ' ';
  AppendComponent(line_, fill.blue);
  line_ += " rg";
  stream_.WriteLine(line_);
  bool first = true;
  for (const PagePoint& p : cornersPt) {
    line_.clear();
    AppendRoundedCoordinate(line_, p.X);
    line_ += ' ';
    AppendRoundedCoordinate(line_, p.Y);
    line_ += first ? " m" : " l";
    first = false;
    stream_.WriteLine(line_);
  }
  stream_.WriteLine("f");
  stream_.WriteLine("Q");
  // Filled only; the stroke colour is written again as the page's current one.
  WriteCurrentColour(false);
}

void PdfCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  WriteText(atPt, sizePt, Utf8ToCp932(text));
}

void PdfCanvas::DrawDesignText(PagePoint atPt, double sizePt, std::string_view cp932) {
  WriteText(atPt, sizePt, cp932);
}

// The page's font reads CP932 (90ms-RKSJ-H): the bytes go into the string as they are.
void PdfCanvas::WriteText(PagePoint atPt, double sizePt, std::string_view cp932) {
  std::string font = "/F1 ";
  AppendNumber(font, sizePt);
  font += " Tf            % setfont";
  std::string position = "1 0 0 1 ";
  AppendPair(position, atPt.X, atPt.Y);
  position += " Tm    % moveto";
  std::string show = "(";
  AppendEscaped(show, cp932);
  show += ") Tj     % show";

  stream_.WriteLine("0 0 0 rg");
  stream_.WriteLine("BT");
  stream_.WriteLine(font);
  stream_.WriteLine(position);
  stream_.WriteLine(show);
  stream_.WriteLine("ET");
}

}  // namespace laytint
