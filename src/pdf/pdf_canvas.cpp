#include "pdf/pdf_canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "draw/embedded_font.h"
#include "util/cp932.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

template <std::size_t N>
bool AllWritable(const double (&values)[N]) {
  for (const double value : values) {
    if (!Writable(value)) return false;
  }
  return true;
}

// Bytes of a line besides its numbers and the spaces after them: a space, an operator of at
// most two letters, CR LF.
constexpr std::size_t kLineBytesBesideNumbers = 5;

// The lines of one drawing call, written in place into the stream's buffer: room for
// `numbers` numbers on `lines` lines is reserved once, the bytes are taken when it goes.
class CallLines {
 public:
  CallLines(ContentStream& stream, std::size_t numbers, std::size_t lines)
      : stream_(stream),
        end_(stream.ReserveLines(numbers * (kMaxNumberText + 1) +
                                 lines * kLineBytesBesideNumbers)) {}
  ~CallLines() { stream_.CommitLines(end_); }
  CallLines(const CallLines&) = delete;
  CallLines& operator=(const CallLines&) = delete;

  // "x y"
  void Pair(double x, double y) {
    end_ = WriteNumber(end_, x);
    *end_++ = ' ';
    end_ = WriteNumber(end_, y);
  }
  // The next number of a line: a space, then the number.
  void Next(double value) {
    *end_++ = ' ';
    end_ = WriteNumber(end_, value);
  }
  void NextPair(double x, double y) {
    *end_++ = ' ';
    Pair(x, y);
  }
  // The end of a line: " m" and CR LF, or a line of its own such as "S" and CR LF.
  void EndLine(std::string_view text) {
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
    *end_++ = '\r';
    *end_++ = '\n';
  }
  // "r g b RG"
  void Colour(const laytint::Colour& colour, std::string_view op) {
    end_ = WriteNumber(end_, colour.red);
    Next(colour.green);
    Next(colour.blue);
    *end_++ = ' ';
    EndLine(op);
  }

  // A polygon corner, each coordinate rounded to two decimals, then in the number format.
  // Corners are written only within ±2147483647, where the "%.2f" text has at most 12 digits
  // before the point and so at most 15 significant digits: the number format of the rounded
  // double is that text without its trailing zeros and point.
  void RoundedPair(double x, double y) {
    RoundedCoordinate(x);
    *end_++ = ' ';
    RoundedCoordinate(y);
  }
  // A fill colour's components as "%.2f" writes them, but "0.00" for a slightly negative one.
  void Components(const laytint::Colour& colour) {
    Component(colour.red);
    *end_++ = ' ';
    Component(colour.green);
    *end_++ = ' ';
    Component(colour.blue);
  }

 private:
  // Like printf "%.2f", correctly rounded, never locale-dependent; no longer than the longest
  // text of the number format.
  char* FixedTwo(double value) {
    return std::to_chars(end_, end_ + kMaxNumberText, value, std::chars_format::fixed, 2).ptr;
  }
  void RoundedCoordinate(double value) {
    char* end = FixedTwo(value);
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    if (end - end_ == 2 && end_[0] == '-' && end_[1] == '0') {
      end_[0] = '0';
      end = end_ + 1;
    }
    end_ = end;
  }
  void Component(double value) {
    char* end = FixedTwo(value);
    if (std::string_view(end_, static_cast<std::size_t>(end - end_)) == "-0.00") {
      std::memcpy(end_, "0.00", 4);
      end = end_ + 4;
    }
    end_ = end;
  }

  ContentStream& stream_;
  char* end_;
};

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

PdfCanvas::PdfCanvas(ContentStream& stream, const PageSetup& page, const CanvasStyle& style,
                     EmbeddedFont* font)
    : stream_(stream), page_(page), style_(style), font_(font) {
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
  currentWidth_ = 0;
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
  currentWidth_ = 0;
  startLines_.clear();
}

DrawingState PdfCanvas::EndState(const DrawingState& start) const {
  DrawingState end = start;
  if (colourKnown_) end.colour = colour_;
  if (widthKnown_) {
    end.widthSet = widthSet_;
    end.width = currentWidth_;
  }
  return end;
}

void PdfCanvas::ContinueFrom(const DrawingState& state) {
  colour_ = state.colour;
  colourKnown_ = true;
  widthKnown_ = true;
  widthSet_ = state.widthSet;
  currentWidth_ = state.width;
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

void PdfCanvas::RestateColour(const Colour& colour) {
  CallLines(stream_, 3, 1).Colour(colour, "RG");
  colour_ = colour;
  colourKnown_ = true;
}

void PdfCanvas::SelectColour(const Colour& colour) {
  if (!colourKnown_) {
    // The first colour of a segment: written unless the drawing before left this very colour.
    KeepStartLine(StartDependentLine::Kind::ColourUnlessCurrent, {}, colour);
    colour_ = colour;
    colourKnown_ = true;
    return;
  }
  if (colour != colour_) RestateColour(colour);
}

// The current stroke colour written again, as a stroke ("RG") or a fill ("rg") colour.
void PdfCanvas::WriteCurrentColour(bool fillForm) {
  if (!colourKnown_) {
    KeepStartLine(fillForm ? StartDependentLine::Kind::StartFillColour
                           : StartDependentLine::Kind::StartColour);
    return;
  }
  CallLines(stream_, 3, 1).Colour(colour_, fillForm ? "rg" : "RG");
}

bool PdfCanvas::WidthWritable(double widthPoints) const {
  return StrokeWidthWritable(widthPoints, style_.widths);
}

void PdfCanvas::SetLineWidth(double widthPoints) {
  if (!style_.widths) return;
  if (widthKnown_ && widthSet_ && widthPoints == currentWidth_) return;
  // The width asked for is remembered, not the one written: 1 and 2 design units both
  // write "0.1 w".
  widthSet_ = true;
  currentWidth_ = widthPoints;
  line_.clear();
  if (widthPoints < kThinnestWidthPt) {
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
  if (!AllWritable({from.x, from.y, to.x, to.y}) || !WidthWritable(widthPoints)) {
    NoteLeftOut();
    return;
  }
  SetLineWidth(widthPoints);
  CallLines lines(stream_, 4, 3);
  lines.Pair(from.x, from.y);
  lines.EndLine(" m");
  lines.Pair(to.x, to.y);
  lines.EndLine(" l");
  lines.EndLine("S");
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
  CallLines lines(stream_, 4 * 8, 4 * 3);
  for (const Quarter& q : kQuarters) {
    lines.Pair(x[q.startX], y[q.startY]);
    lines.EndLine(" m");
    lines.Pair(x[q.c1x], y[q.c1y]);
    lines.NextPair(x[q.c2x], y[q.c2y]);
    lines.NextPair(x[q.endX], y[q.endY]);
    lines.EndLine(" c");
    lines.EndLine("S");
  }
}

void PdfCanvas::FillRectangle(double cx, double cy, double width, double height) {
  const PageRectangle rect = MapRectangle(cx, cy, width, height, page_, style_);
  const double left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
  if (!AllWritable({left, right, top, bottom})) {
    NoteLeftOut();
    return;
  }

  // The fill colour is the stroke colour in its fill form; the stroke colour is written again
  // after the fill.
  const auto corners = [&](CallLines& lines) {
    lines.Pair(left, bottom);
    lines.EndLine(" m");
    lines.Pair(right, bottom);
    lines.EndLine(" l");
    lines.Pair(right, top);
    lines.EndLine(" l");
    lines.Pair(left, top);
    lines.EndLine(" l");
    lines.EndLine("f");
    lines.EndLine("Q");
  };
  if (!colourKnown_) {
    // Both colour lines depend on the segment's start and are kept aside.
    stream_.WriteLine("q");
    WriteCurrentColour(true);
    {
      CallLines lines(stream_, 8, 6);
      corners(lines);
    }
    WriteCurrentColour(false);
    return;
  }
  CallLines lines(stream_, 3 + 8 + 3, 1 + 1 + 6 + 1);
  lines.EndLine("q");
  lines.Colour(colour_, "rg");
  corners(lines);
  lines.Colour(colour_, "RG");
}

void PdfCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  for (const PagePoint& p : cornersPt) {
    if (!Writable(p.x) || !Writable(p.y)) {
      NoteLeftOut();
      return;
    }
  }
  // The corners go in pieces, so that any polygon fits the buffer; the head goes with the first
  // piece, the tail with the last (all of a density star's go at once).
  constexpr std::size_t kCornersAtOnce = 64;
  std::size_t done = 0;
  do {
    const std::size_t count = std::min(kCornersAtOnce, cornersPt.size() - done);
    const bool first = done == 0;
    const bool last = done + count == cornersPt.size();
    CallLines lines(stream_, 3 + 2 * count + 3, 2 + count + 3);
    if (first) {
      lines.EndLine("q");
      lines.Components(fill);
      lines.EndLine(" rg");
    }
    for (std::size_t i = done; i < done + count; ++i) {
      lines.RoundedPair(cornersPt[i].x, cornersPt[i].y);
      lines.EndLine(i == 0 ? " m" : " l");
    }
    if (last) {
      lines.EndLine("f");
      lines.EndLine("Q");
      // Filled only; the stroke colour is written again as the page's current one.
      if (colourKnown_) lines.Colour(colour_, "RG");
    }
    done += count;
  } while (done < cornersPt.size());
  if (!colourKnown_) WriteCurrentColour(false);
}

void PdfCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  WriteText(atPt, sizePt, Utf8ToCp932(text));
}

void PdfCanvas::DrawDesignText(PagePoint atPt, double sizePt, std::string_view cp932) {
  WriteText(atPt, sizePt, cp932);
}

// The page's font named only reads CP932 (90ms-RKSJ-H): the bytes go into the string as they
// are. Embedded, it reads two-byte CIDs, the glyph ids of the characters the bytes stand for.
void PdfCanvas::WriteText(PagePoint atPt, double sizePt, std::string_view cp932) {
  std::string font = "/F1 ";
  AppendNumber(font, sizePt);
  font += " Tf            % setfont";
  std::string position = "1 0 0 1 ";
  AppendPair(position, atPt.x, atPt.y);
  position += " Tm    % moveto";
  std::string show;
  if (font_ != nullptr) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    show = "<";
    for (const std::uint16_t glyph : font_->Glyphs(Cp932ToUtf8(cp932))) {
      for (const int shift : {12, 8, 4, 0}) show += kHex[(glyph >> shift) & 0xF];
    }
    show += "> Tj     % show";
  } else {
    show = "(";
    AppendEscaped(show, cp932);
    show += ") Tj     % show";
  }

  stream_.WriteLine("0 0 0 rg");
  stream_.WriteLine("BT");
  stream_.WriteLine(font);
  stream_.WriteLine(position);
  stream_.WriteLine(show);
  stream_.WriteLine("ET");
}

}  // namespace laytint
