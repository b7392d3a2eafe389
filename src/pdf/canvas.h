#pragma once
// The drawing seam. Plotting code draws through Canvas; the PDF implementation writes
// operators to the content stream, a recording fake in the tests captures the calls.
// Coordinates, widths and radii in design units (1/10000 mm). A colour argument is a
// ColourPalette index; -1 keeps the current colour. A width of 0 asks for 500 units.
#include <cstdint>
#include <string>
#include <string_view>

namespace laytint {

inline constexpr double kKeepColour = -1;

// Drawing left out because a number it would write lies beyond what PDF readers take. The
// canvases of one save count their drawing calls into one tally; the loops that feed records
// to the passes turn a count that moved into a record left out.
struct LeftOutTally {
  std::uint64_t drawingCalls = 0;
  std::uint64_t records = 0;
  std::uint64_t firstLine = 0;  // line of the first record left out

  void NoteRecord(std::uint64_t line) {
    if (records++ == 0 || line < firstLine) firstLine = line;
  }
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void DrawLine(double width, double x1, double y1, double x2, double y2, double colour) = 0;
  virtual void DrawCircle(double width, double cx, double cy, double radius, double colour) = 0;
  // Full width and height in tens of design units (micrometres).
  virtual void FillRectangle(double cx, double cy, double width, double height, double colour) = 0;
  // One raw operator line (the terminator is added).
  virtual void WriteLine(std::string_view line) = 0;

  // The tally this canvas counts its left-out drawing calls into (its own until set).
  void CountLeftOutIn(LeftOutTally& tally) { tally_ = &tally; }
  const LeftOutTally& LeftOut() const { return tally_ != nullptr ? *tally_ : ownTally_; }
  LeftOutTally& LeftOut() { return tally_ != nullptr ? *tally_ : ownTally_; }

  // The last stroke colour operator written by a colour-setting step ("0 0 0 RG" at start).
  // While the colour is not known yet (see ForgetColour) this is a text equal to no colour,
  // and reading it counts as the comparison of a "write X unless X is current" step.
  const std::string& CurrentColour() const {
    if (!colourKnown_) colourCompared_ = true;
    return currentColour_;
  }
  void SetCurrentColour(std::string_view colour) {
    currentColour_.assign(colour);
    colourKnown_ = true;
    colourCompared_ = false;
  }

  // Writes `colour` as a line of its own and makes it current, always.
  void WriteColour(std::string_view colour) {
    if (colourKnown_) {
      WriteLine(colour);
    } else {
      WriteFirstColour(colour, colourCompared_);
    }
    SetCurrentColour(colour);
  }

 protected:
  // Drawing that starts before the drawing ahead of it is done: the colour it leaves is not
  // known yet.
  void NoteLeftOut() { ++LeftOut().drawingCalls; }
  void ForgetColour() {
    currentColour_.assign(1, '?');  // not = "?": GCC 12 warns falsely (-Wrestrict) on that
    colourKnown_ = false;
    colourCompared_ = false;
  }
  bool ColourKnown() const { return colourKnown_; }
  // The current colour without counting as a comparison.
  const std::string& ColourText() const { return currentColour_; }
  // The first colour written while the colour is unknown; `unlessCurrent`: the step writes it
  // only when it differs from the current colour.
  virtual void WriteFirstColour(std::string_view colour, bool unlessCurrent) {
    (void)unlessCurrent;
    WriteLine(colour);
  }

 private:
  LeftOutTally ownTally_;
  LeftOutTally* tally_ = nullptr;
  std::string currentColour_ = "0 0 0 RG";
  bool colourKnown_ = true;
  mutable bool colourCompared_ = false;
};

}  // namespace laytint
