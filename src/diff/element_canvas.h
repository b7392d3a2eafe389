#pragma once
// A canvas that draws nothing but sums up what one record draws: the shape of its drawing, as
// a hash of its calls taken as a set (the order of the calls, and the order of a line's two
// ends, change no picture), with the points measured from the drawing's lower left point. Two
// records draw the same on a page exactly when their shapes and lower left points are equal;
// two that differ only by a translation have the same shape.
//
// Points are rounded to whole design units (1/10000 mm), far below what any output writes, halves
// up, so that a drawing moved by whole units keeps its shape and its point moves by as much.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "draw/canvas.h"

namespace laytint {

// The drawing of one record: its shape and its lower left point (each coordinate the least of
// the drawing's points, in design units).
struct DrawnShape {
  std::uint64_t shape = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// The net of the record being fed, read from its line only when asked for.
class RecordNet {
 public:
  virtual ~RecordNet() = default;
  virtual std::uint64_t Key() = 0;
  // Which line of the design the record is: the same for every pass the line is fed to, and
  // another for the next line.
  virtual std::uint64_t Line() const = 0;
};

class ElementCanvas : public Canvas {
 public:
  // The page the record's drawing is checked against as an output writes it: a call with a
  // number beyond what readers take (Writable) leaves the whole record out, as a plot leaves
  // it out of its page (and notes it). Unset: nothing is left out.
  void CheckWrittenOn(const PageSetup& page, const CanvasStyle& style);

  // A record begins: the calls before it are forgotten.
  virtual void BeginRecord() {
    calls_.clear();
    drawn_ = 0;
    recordLeftOut_ = false;
  }
  // The record's drawing is complete; `pass` drew it.
  virtual void EndRecord(std::uint32_t /*pass*/, RecordNet& /*net*/) {}
  // Whether the record drew anything (a colour alone is no drawing).
  bool Drew() const { return drawn_ > 0; }
  // Whether a call of the record lies beyond what an output writes (see CheckWrittenOn).
  bool RecordLeftOut() const { return recordLeftOut_; }
  // Whether `net`'s record is on another line than the one asked about before: the passes fed
  // one line follow each other, so what they keep of one record lies together from there on.
  bool OnNewLine(const RecordNet& net) {
    const bool newLine = !anyLine_ || net.Line() != line_;
    line_ = net.Line();
    anyLine_ = true;
    return newLine;
  }
  // The record's drawing; meaningful when Drew().
  DrawnShape Shape() const;

  void RestateColour(const Colour& colour) override { AddColour(colour); }
  void SelectColour(const Colour& colour) override { AddColour(colour); }
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;

 private:
  enum class Kind : std::uint8_t { Colour, Line, Circle, Rectangle, Polygon, Text };
  // One call: what it is, the values that do not move with the drawing (widths, radii,
  // colours), and up to two points.
  struct Call {
    Kind kind = Kind::Colour;
    std::uint8_t points = 0;
    std::uint64_t fixed = 0;  // hash of the values that do not move
    std::int64_t px[2]{};
    std::int64_t py[2]{};
  };

  // A call appended to the record's, all but its kind as a new one has it.
  Call& NewCall(Kind kind);
  void AddColour(const Colour& colour);
  // A drawing call placed by one point, its centre.
  void AddCentred(Kind kind, std::uint64_t fixed, double cx, double cy);

  // Whether every length is below safeUnits_ (false for one that is no number).
  bool Safe(std::initializer_list<double> lengths) const {
    for (const double length : lengths) {
      if (!(length < safeUnits_ && length > -safeUnits_)) return false;
    }
    return true;
  }
  // Whether an output writes the call; else the record is left out.
  bool Written(double widthPt, std::initializer_list<double> pointsPt);

  std::vector<Call> calls_;
  std::size_t drawn_ = 0;  // calls that draw
  PageSetup page_{};
  CanvasStyle style_{};
  bool checked_ = false;
  // Lengths below this, in design units, are written whatever the call: the mapping of a call
  // made of them is not worked out (nearly every call of a design).
  double safeUnits_ = 0;
  bool recordLeftOut_ = false;
  // The last colour a call named and its hash: a record names one colour or two, the same
  // for record after record.
  Colour lastColour_{};
  std::uint64_t lastColourHash_ = 0;
  bool anyColour_ = false;
  std::uint64_t line_ = 0;  // of the record OnNewLine was asked about last
  bool anyLine_ = false;
};

// Mixes two 64-bit values into one (order matters): splitmix64's finaliser over the seed
// combined with the value. Inline: a comparison calls it a few times for every drawing call.
inline std::uint64_t MixHash(std::uint64_t seed, std::uint64_t value) {
  std::uint64_t z = seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
// The bits of a double as a hash input (0 and -0 alike).
std::uint64_t DoubleBits(double value);
// A text as a hash input.
std::uint64_t TextHash(std::string_view text);

}  // namespace laytint
