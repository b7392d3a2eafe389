#include "plot/layer_hole.h"

#include <algorithm>

#include "layers/layer_table.h"
#include "plot/track_outlines.h"

namespace laytint {

namespace {

// Hexadecimal words above this stand for negative numbers.
constexpr double kNegativeAbove = 100000;
// Subtracted from such a word: 2^32 − 1, not 2^32, so "ffffff9c" reads −99, not −100.
constexpr double kWordOffset = 4294967295.0;
constexpr double kBlack = 0;  // palette index 0, set even when already current

struct HoleMark {
  double X, Y;    // centre
  double dx, dy;  // slot half offsets
  double D;       // hole diameter (slot width)
  double C;       // resist clearance
  double P;       // plane clearance diameter
  bool round;
};

HoleMark ReadHoleMark(const DesignRecord& sss) {
  HoleMark m{};
  m.X = HexValue(sss.Field(4));
  m.Y = HexValue(sss.Field(5));
  m.dx = SignedHexValue(sss.Field(8));
  m.dy = SignedHexValue(sss.Field(9));
  m.D = HexValue(sss.Field(10));
  m.C = SignedHexValue(sss.Field(12));
  m.P = HexValue(sss.Field(13));
  // Round when field 14 ends in "0" (an empty field has no last character) or when there
  // is no offset.
  const std::string_view shape = sss.Field(14);
  m.round = (!shape.empty() && shape.back() == '0') || (m.dx == 0 && m.dy == 0);
  return m;
}

// TOP1, BOT1 and the inner signal layers: the hole, a slot as its outline.
void DrawSignalHole(const HoleMark& m, Canvas& canvas) {
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.X, m.Y, m.D / 2);
  if (m.round) return;
  DrawSegmentOutline(canvas, m.X - m.dx, m.Y - m.dy, m.X + m.dx, m.Y + m.dy, m.D);
  canvas.DrawCircle(0, m.X + m.dx, m.Y + m.dy, m.D / 2);
  canvas.DrawCircle(0, m.X - m.dx, m.Y - m.dy, m.D / 2);
}

// REGISTA, REGISTB: the hole and the resist opening, painted solid in solid display by a
// stroke of the opening's width along the centre line.
void DrawResistHole(const HoleMark& m, Canvas& canvas) {
  // The first circle of a slot keeps the colour current before (layer or net colour).
  UseColour(canvas, m.round ? kBlack : kKeepColour);
  canvas.DrawCircle(0, m.X, m.Y, m.D / 2);
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.X, m.Y, m.D / 2 + m.C / 2);
  if (m.round) {
    canvas.DrawLine(m.D + m.C, m.X, m.Y, m.X, m.Y);
  } else {
    canvas.DrawLine(m.D + m.C, m.X - m.dx, m.Y - m.dy, m.X + m.dx, m.Y + m.dy);
  }
}

// VDD and GND planes: the hole and its clearance, the clearance painted only in solid display.
void DrawPlaneHole(const HoleMark& m, bool solid, Canvas& canvas) {
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.X, m.Y, m.D / 2);
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.X, m.Y, m.P / 2);
  if (!solid) return;
  if (m.round) {
    canvas.DrawLine(m.P, m.X, m.Y, m.X, m.Y);
  } else {
    canvas.DrawLine(m.P, m.X - m.dx, m.Y - m.dy, m.X + m.dx, m.Y + m.dy);
  }
}

}  // namespace

const std::array<std::string_view, 8> HoleTypeCodes{"124",   "324",   "20324", "2324",
                                                    "22324", "20124", "2124",  "22124"};

bool IsHoleTypeCode(std::string_view code) {
  return std::find(HoleTypeCodes.begin(), HoleTypeCodes.end(), code) != HoleTypeCodes.end();
}

double SignedHexValue(std::string_view field) {
  if (field == "0") return 0;
  const double value = HexValue(field);
  return value > kNegativeAbove ? value - kWordOffset : value;
}

void DrawLayerHole(const DesignRecord& sss, std::string_view padCode, PlotEnv& env) {
  if (!IsHoleTypeCode(sss.Field(3))) return;
  if (padCode.size() != 1) return;
  switch (padCode[0]) {
    case '1':
    case '2':
    case '7':
      DrawSignalHole(ReadHoleMark(sss), env.canvas);
      break;
    case '3':
    case '4':
      DrawResistHole(ReadHoleMark(sss), env.canvas);
      break;
    case '8':
      DrawPlaneHole(ReadHoleMark(sss), env.options.Solid(), env.canvas);
      break;
    default:
      break;  // silk, metal mask, work layers, unknown layers: no hole marks
  }
}

}  // namespace laytint
