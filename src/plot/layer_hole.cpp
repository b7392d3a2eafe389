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

}  // namespace

HoleMark ReadHoleMark(const RecordFields& sss) {
  HoleMark m{};
  m.x = HexValue(sss[4]);
  m.y = HexValue(sss[5]);
  m.dx = SignedHexValue(sss[8]);
  m.dy = SignedHexValue(sss[9]);
  m.d = HexValue(sss[10]);
  m.c = SignedHexValue(sss[12]);
  m.p = HexValue(sss[13]);
  // Round when field 14 ends in "0" (an empty field has no last character) or when there
  // is no offset.
  const std::string_view shape = sss[14];
  m.round = (!shape.empty() && shape.back() == '0') || (m.dx == 0 && m.dy == 0);
  return m;
}

namespace {

// TOP1, BOT1 and the inner signal layers: the hole, a slot as its outline.
void DrawSignalHole(const HoleMark& m, Canvas& canvas) {
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.x, m.y, m.d / 2);
  if (m.round) return;
  DrawSegmentOutline(canvas, m.x - m.dx, m.y - m.dy, m.x + m.dx, m.y + m.dy, m.d);
  canvas.DrawCircle(0, m.x + m.dx, m.y + m.dy, m.d / 2);
  canvas.DrawCircle(0, m.x - m.dx, m.y - m.dy, m.d / 2);
}

// REGISTA, REGISTB: the hole and the resist opening, painted solid in solid display by a
// stroke of the opening's width along the centre line.
void DrawResistHole(const HoleMark& m, Canvas& canvas) {
  // The first circle of a slot keeps the colour current before (layer or net colour).
  UseColour(canvas, m.round ? kBlack : kKeepColour);
  canvas.DrawCircle(0, m.x, m.y, m.d / 2);
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.x, m.y, m.d / 2 + m.c / 2);
  if (m.round) {
    canvas.DrawLine(m.d + m.c, m.x, m.y, m.x, m.y);
  } else {
    canvas.DrawLine(m.d + m.c, m.x - m.dx, m.y - m.dy, m.x + m.dx, m.y + m.dy);
  }
}

// VDD and GND planes: the hole and its clearance, the clearance painted only in solid display.
void DrawPlaneHole(const HoleMark& m, bool solid, Canvas& canvas) {
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.x, m.y, m.d / 2);
  UseColour(canvas, kBlack);
  canvas.DrawCircle(0, m.x, m.y, m.p / 2);
  if (!solid) return;
  if (m.round) {
    canvas.DrawLine(m.p, m.x, m.y, m.x, m.y);
  } else {
    canvas.DrawLine(m.p, m.x - m.dx, m.y - m.dy, m.x + m.dx, m.y + m.dy);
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

void DrawLayerHole(const HoleMark& mark, std::string_view padCode, PlotEnv& env) {
  if (padCode.size() != 1) return;
  switch (padCode[0]) {
    case '1':
    case '2':
    case '7':
      DrawSignalHole(mark, env.canvas);
      break;
    case '3':
    case '4':
      DrawResistHole(mark, env.canvas);
      break;
    case '8':
      DrawPlaneHole(mark, env.options.Solid(), env.canvas);
      break;
    default:
      break;  // silk, metal mask, work layers, unknown layers: no hole marks
  }
}

}  // namespace laytint
