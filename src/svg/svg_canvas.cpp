#include "svg/svg_canvas.h"

#include <charconv>
#include <cmath>

#include "draw/embedded_font.h"
#include "util/number_text.h"
#include "util/units.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

constexpr double kThinWidthPt = 0.1;
constexpr double kFirstWidthPt = 0.2;  // the width a page starts with ("0.20 w")
// The fonts text asks for, the first that the reader has: Japanese Mincho faces.
constexpr const char* kTextFamilies = "'Noto Serif CJK JP', 'Noto Sans CJK JP', 'MS Mincho', serif";

void AppendPair(std::string& out, double x, double y) {
  AppendNumber(out, x);
  out += ' ';
  AppendNumber(out, y);
}

// A polygon corner rounded to two decimals, as the PDF writes it.
void AppendRounded(std::string& out, double value) {
  AppendNumber(out, std::round(value * 100) / 100);
}

// Text as XML character data: the five characters XML reserves become entities, control
// characters other than tab a space, and what is no UTF-8 or no character XML 1.0 allows (a
// stray byte, a sequence cut short, U+FFFE, U+FFFF) the replacement character U+FFFD, one for
// each piece that Unicode replaces: the file stays well-formed whatever text it is handed.
void AppendXmlText(std::string& out, std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  while (!text.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(text);
    const std::string_view bytes = text.substr(0, sequence.length);
    text.remove_prefix(sequence.length);
    if (!sequence.wellFormed || sequence.code == 0xFFFE || sequence.code == 0xFFFF) {
      out += kReplacement;
      continue;
    }
    switch (sequence.code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters other than tab are not allowed in XML 1.0.
        if (sequence.code < 0x20 && sequence.code != '\t') {
          out += ' ';
        } else {
          out += bytes;
        }
    }
  }
}

int Component(double value) {
  const double clamped = value < 0 ? 0 : value > 1 ? 1 : value;
  return static_cast<int>(std::lround(clamped * 255));
}

}  // namespace

std::string SvgColour(const Colour& colour) {
  return "rgb(" + std::to_string(Component(colour.red)) + "," +
         std::to_string(Component(colour.green)) + "," + std::to_string(Component(colour.blue)) +
         ")";
}

SvgCanvas::SvgCanvas(ByteSink& sink, const PageSetup& page, const CanvasStyle& style,
                     std::size_t flushBytes, EmbeddedFont* font)
    : out_(sink, flushBytes),
      page_(page),
      style_(style),
      font_(font),
      fontFamily_(kTextFamilies),
      strokeWidthPt_(kFirstWidthPt) {
  if (font_ != nullptr) {
    // The embedded face first; the others stand in for glyphs it lacks.
    fontFamily_.insert(0, "', ");
    fontFamily_.insert(0, font_->SvgFamily());
    fontFamily_.insert(0, 1, '\'');
  }
}

SvgCanvas::~SvgCanvas() = default;

void SvgCanvas::Flush() { out_.Flush(); }

void SvgCanvas::Emit(const std::string& element) {
  out_.Buffer() += element;
  out_.Buffer() += '\n';
  if (elementMarked_) {
    markedBytes_ = BytesDrawn();
    elementMarked_ = false;
  }
  out_.Gathered();
}

void SvgCanvas::BeginSegment() { colourKnown_ = false; }

void SvgCanvas::ContinueFrom(const Colour& colour) {
  colour_ = colour;
  colourKnown_ = true;
}

void SvgCanvas::RestateColour(const Colour& colour) {
  colour_ = colour;
  colourKnown_ = true;
}

void SvgCanvas::SelectColour(const Colour& colour) {
  colour_ = colour;
  colourKnown_ = true;
}

void SvgCanvas::AppendColour(std::string& element) {
  if (colourKnown_) {
    element += SvgColour(colour_);
  } else {
    element += kStartColourMark;
    elementMarked_ = true;
  }
}

// The stroke attributes of an element drawn `width` design units wide.
void SvgCanvas::Stroke(std::string& element, double width) {
  if (style_.widths) {
    const double widthPt = StrokeWidthPt(width, style_.scale);
    strokeWidthPt_ = widthPt < kThinnestWidthPt ? kThinWidthPt : widthPt;
  }
  element += "\" stroke=\"";
  AppendColour(element);
  element += "\" stroke-width=\"";
  AppendNumber(element, strokeWidthPt_);
  element += "\"/>";
}

void SvgCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  const PagePoint from = MapPoint(x1, y1, page_, style_.scale, style_.mirror);
  const PagePoint to = MapPoint(x2, y2, page_, style_.scale, style_.mirror);
  const double widthPt = StrokeWidthPt(width, style_.scale);
  if (!Writable(from.x) || !Writable(from.y) || !Writable(to.x) || !Writable(to.y) ||
      !StrokeWidthWritable(widthPt, style_.widths)) {
    NoteLeftOut();
    return;
  }
  element_ = "<path d=\"M ";
  AppendPair(element_, from.x, from.y);
  element_ += " L ";
  AppendPair(element_, to.x, to.y);
  Stroke(element_, width);
  Emit(element_);
}

void SvgCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  const CirclePoints circle = MapCircle(cx, cy, radius, page_, style_);
  const double(&x)[5] = circle.x;
  const double(&y)[5] = circle.y;
  for (int i = 0; i < 5; ++i) {
    if (!Writable(x[i]) || !Writable(y[i])) {
      NoteLeftOut();
      return;
    }
  }
  const double widthPt = StrokeWidthPt(width, style_.scale);
  if (!StrokeWidthWritable(widthPt, style_.widths)) {
    NoteLeftOut();
    return;
  }
  // The four quarters a PDF strokes, from angle 0 through the top, the left and the bottom.
  static constexpr int kQuarters[4][8] = {
      {2, 0, 2, 1, 1, 2, 0, 2},
      {0, 2, 3, 2, 4, 1, 4, 0},
      {4, 0, 4, 3, 3, 4, 0, 4},
      {0, 4, 1, 4, 2, 3, 2, 0},
  };
  element_ = "<path d=\"";
  for (const auto& q : kQuarters) {
    element_ += "M ";
    AppendPair(element_, x[q[0]], y[q[1]]);
    element_ += " C ";
    AppendPair(element_, x[q[2]], y[q[3]]);
    element_ += ' ';
    AppendPair(element_, x[q[4]], y[q[5]]);
    element_ += ' ';
    AppendPair(element_, x[q[6]], y[q[7]]);
    element_ += ' ';
  }
  element_.pop_back();
  Stroke(element_, width);
  Emit(element_);
}

void SvgCanvas::FillRectangle(double cx, double cy, double width, double height) {
  const PageRectangle rect = MapRectangle(cx, cy, width, height, page_, style_);
  const double left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
  if (!Writable(left) || !Writable(right) || !Writable(top) || !Writable(bottom)) {
    NoteLeftOut();
    return;
  }
  element_ = "<path d=\"M ";
  AppendPair(element_, left, bottom);
  element_ += " L ";
  AppendPair(element_, right, bottom);
  element_ += " L ";
  AppendPair(element_, right, top);
  element_ += " L ";
  AppendPair(element_, left, top);
  element_ += " Z\" fill=\"";
  AppendColour(element_);
  element_ += "\" stroke=\"none\"/>";
  Emit(element_);
}

void SvgCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  for (const PagePoint& p : cornersPt) {
    if (!Writable(p.x) || !Writable(p.y)) {
      NoteLeftOut();
      return;
    }
  }
  element_ = "<polygon points=\"";
  for (const PagePoint& p : cornersPt) {
    AppendRounded(element_, p.x);
    element_ += ',';
    AppendRounded(element_, p.y);
    element_ += ' ';
  }
  if (!cornersPt.empty()) element_.pop_back();
  element_ += "\" fill=\"";
  element_ += SvgColour(fill);
  element_ += "\" stroke=\"none\"/>";
  Emit(element_);
}

void SvgCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  // The page's y axis points up: the text is flipped back upright where it stands.
  element_ = "<text transform=\"matrix(1 0 0 -1 ";
  AppendPair(element_, atPt.x, atPt.y);
  element_ += ")\" font-size=\"";
  AppendNumber(element_, sizePt);
  element_ += "\" font-family=\"";
  element_ += fontFamily_;
  element_ += "\" fill=\"rgb(0,0,0)\" stroke=\"none\" xml:space=\"preserve\">";
  if (font_ != nullptr) font_->Glyphs(text);
  AppendXmlText(element_, text);
  element_ += "</text>";
  Emit(element_);
}

}  // namespace laytint
