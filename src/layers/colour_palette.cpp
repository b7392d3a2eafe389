#include "layers/colour_palette.h"

#include <cmath>
#include <cstddef>

#include "util/number_text.h"

namespace laytint {

namespace {

constexpr Colour kBlack = kBlackColour;
constexpr Colour kWhite{1, 1, 1};
constexpr int kWhiteIndex = 100;

// Indices 0..31; the unlisted ones (15..19) are black like every other unknown key.
constexpr Colour kPalette[32] = {
    Colour{0, 0, 0},
    Colour{0, 0, 1},
    Colour{1, 0, 0},
    Colour{1, 0, 1},
    Colour{0, 1, 0},
    Colour{0, 1, 1},
    Colour{1, 1, 0},
    Colour{0.5, 0.5, 0.5},
    Colour{0, 0, 0},
    Colour{0, 0, 0.5},
    Colour{0.5, 0, 0},
    Colour{0.39, 0, 0.39},
    Colour{0, 0.5, 0},
    Colour{0, 0.5, 0.5},
    Colour{0.5, 0.5, 0.25},
    kBlack,
    kBlack,
    kBlack,
    kBlack,
    kBlack,
    Colour{0.92, 0.61, 0.58},
    Colour{1, 0.85, 0.44},
    Colour{0.76, 0.91, 0.59},
    Colour{0.52, 0.84, 0.46},
    Colour{0.59, 0.87, 0.68},
    Colour{0.92, 0.93, 0.93},
    Colour{0.49, 0.78, 0.91},
    Colour{0.31, 0.59, 0.85},
    Colour{0.5, 0.5, 1},
    Colour{0.69, 0.58, 0.94},
    Colour{0.82, 0.58, 0.93},
    Colour{0.91, 0.6, 0.61},
};

Colour ColourOfWholeIndex(double index) {
  if (index == kWhiteIndex) return kWhite;
  if (index >= 0 && index < static_cast<double>(std::size(kPalette))) {
    return kPalette[static_cast<std::size_t>(index)];
  }
  return kBlack;  // -1, -2 and every other key
}

}  // namespace

// The palette is keyed by the index's decimal text, so a value is first written in the
// number format: 3.0000000000000004 is "3" and selects row 3, 3.5 selects no row.
Colour PaletteColour(double index) {
  if (index == std::floor(index)) return ColourOfWholeIndex(index);
  if (!std::isfinite(index)) return kBlack;
  const double key = ReadDecimal(FormatNumber(index));
  return key == std::floor(key) ? ColourOfWholeIndex(key) : kBlack;
}

Colour NetColour(const std::vector<double>& list, double net) {
  if (net <= 0) return PaletteColour(0);
  // A net without an entry (beyond the list, no list read, or not a whole number) is black.
  if (!(net == std::floor(net)) || net >= static_cast<double>(list.size())) return kBlack;
  return PaletteColour(list[static_cast<std::size_t>(net)]);
}

}  // namespace laytint
