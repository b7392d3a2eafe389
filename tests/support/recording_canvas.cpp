#include "support/recording_canvas.h"

#include <initializer_list>

#include "layers/colour_palette.h"
#include "util/number_text.h"

namespace laytint::testing {

namespace {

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

}  // namespace

void RecordingCanvas::DrawLine(double width, double x1, double y1, double x2, double y2,
                               double colour) {
  calls.push_back(Call("DrawLine", {width, x1, y1, x2, y2, colour}));
  if (colour != kKeepColour) SetCurrentColour(StrokeColour(colour));
}

void RecordingCanvas::DrawCircle(double width, double cx, double cy, double radius, double colour) {
  calls.push_back(Call("DrawCircle", {width, cx, cy, radius, colour}));
  if (colour != kKeepColour) SetCurrentColour(StrokeColour(colour));
}

void RecordingCanvas::FillRectangle(double cx, double cy, double width, double height,
                                    double colour) {
  calls.push_back(Call("FillRectangle", {cx, cy, width, height, colour}));
  if (colour != kKeepColour) SetCurrentColour(StrokeColour(colour));
}

void RecordingCanvas::WriteLine(std::string_view line) {
  calls.push_back("WriteLine(" + std::string(line) + ")");
}

}  // namespace laytint::testing
