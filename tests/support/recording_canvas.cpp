/*
 * Turns each drawing call on RecordingCanvas into one string, naming the call and its arguments in
 * the drawing's number format. Calls are appended to `calls` in the order they arrive. A colour is
 * recorded only when SelectColour changes `current_`, or when RestateColour is called.
 */
#include "support/recording_canvas.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

#include "util/number_text.h"

namespace laytint::testing {

namespace {

// Joins the arguments with ", ", so Call("DrawCircle", {0, 900, 0, 200}) gives "DrawCircle(0, 900,
// 0, 200)".
std::string Call(const char* name, std::initializer_list<double> args) {
  std::string text(name);
  text += '(';
  bool first = true;
  for (double a : args) {
    if (!first) text += ", ";
    first = false;
    AppendNumber(text, a);
  }
  text += ')';
  return text;
}

void AppendFixedTwo(std::string& out, double value) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  // Rounding a small negative value such as -0.001 to two places gives "-0.00", which is trimmed
  // to "0.00".
  if (text == "-0.00") text.remove_prefix(1);
  out += text;
}

}  // namespace

std::string ColourCall(const Colour& colour) {
  std::string text = "Colour(";
  AppendNumber(text, colour.red);
  text += ' ';
  AppendNumber(text, colour.green);
  text += ' ';
  AppendNumber(text, colour.blue);
  text += ')';
  return text;
}

void RecordingCanvas::RestateColour(const Colour& colour) {
  calls.push_back(ColourCall(colour));
  current_ = colour;
}

void RecordingCanvas::SelectColour(const Colour& colour) {
  // A repeated colour records nothing, which mirrors a stream that writes a colour only when it
  // changes.
  if (colour != current_) RestateColour(colour);
}

void RecordingCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  calls.push_back(Call("DrawLine", {width, x1, y1, x2, y2}));
}

void RecordingCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  calls.push_back(Call("DrawCircle", {width, cx, cy, radius}));
}

void RecordingCanvas::FillRectangle(double cx, double cy, double width, double height) {
  calls.push_back(Call("FillRectangle", {cx, cy, width, height}));
}

void RecordingCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  std::string text = "FillPolygon(";
  AppendFixedTwo(text, fill.red);
  text += ' ';
  AppendFixedTwo(text, fill.green);
  text += ' ';
  AppendFixedTwo(text, fill.blue);
  text += ';';
  for (const PagePoint& p : cornersPt) {
    text += ' ';
    // Rounding to 0.01 before formatting turns 126.304 into 126.3, so the number format drops the
    // trailing zero.
    AppendNumber(text, std::round(p.x * 100) / 100);
    text += ' ';
    AppendNumber(text, std::round(p.y * 100) / 100);
    text += ',';
  }
  // This replaces the last comma with ")". With no corners it replaces the ";", giving
  // "FillPolygon(r g b)".
  text.back() = ')';
  calls.push_back(text);
}

void RecordingCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  std::string call = "DrawText(";
  AppendNumber(call, atPt.x);
  call += ' ';
  AppendNumber(call, atPt.y);
  call += ", ";
  AppendNumber(call, sizePt);
  call += ", ";
  call += text;
  call += ')';
  calls.push_back(call);
}

}  // namespace laytint::testing
