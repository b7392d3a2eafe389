#pragma once
#include <array>
#include <string_view>

#include "design/record_fields.h"
#include "plot/plot_env.h"

namespace laytint {

// The SSS hole codes that every reader takes; SSS records with another code are skipped.
extern const std::array<std::string_view, 8> HoleTypeCodes;
bool IsHoleTypeCode(std::string_view code);

// An SSS offset or clearance: "0" -> 0; otherwise HexValue, and above 100000 the value
// 4294967295 (not 2^32) is subtracted.
double SignedHexValue(std::string_view field);

// What an SSS record says of its hole, as the layers draw it.
struct HoleMark {
  double x, y;    // centre
  double dx, dy;  // slot half offsets
  double d;       // hole diameter (slot width)
  double c;       // resist clearance
  double p;       // plane clearance diameter
  bool round;
};

// The hole of an SSS record whose fields 0 to 14 (at least) `sss` holds.
HoleMark ReadHoleMark(const RecordFields& sss);

// The hole marks of one SSS record (of a hole type code) on the layer being plotted, by its
// pad code.
void DrawLayerHole(const HoleMark& mark, std::string_view padCode, PlotEnv& env);

}  // namespace laytint
