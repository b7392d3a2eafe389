#pragma once
// The units of the design and of the page, once for the whole program.
//   design units: coordinates and track widths, 1/10000 mm
//   size units:   VIA and PAD sizes, 1/1000 mm (ten design units)
//   points:       the page, with the drawing's own 2.84 points per mm

namespace laytint {

inline constexpr double kDesignUnitsPerMm = 10000;
inline constexpr double kDesignUnitsPerSizeUnit = 10;
// Half a size unit in design units: the radius of a diameter given in size units.
inline constexpr double kHalfSizeUnit = 5;
// What a width of 0 asks the primitives for, in design units.
inline constexpr double kDefaultWidth = 500;
// The drawing's own factor, not 72/25.4: the page and every coordinate use it.
inline constexpr double kPointsPerMm = 2.84;
// A true millimetre on paper printed at 100 %: 72 points an inch.
inline constexpr double kTruePointsPerMm = 72 / 25.4;

}  // namespace laytint
