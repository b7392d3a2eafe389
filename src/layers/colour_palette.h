#pragma once
// The colour palette: colour index -> colour, and the colour of a net.
#include <compare>
#include <vector>

namespace laytint {

// An RGB colour, each component from 0 to 1 as written ("0.39" stays 0.39).
struct Colour {
  double red = 0;
  double green = 0;
  double blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kBlackColour{0, 0, 0};

// Black for every index not in the palette (non-integers included).
Colour PaletteColour(double index);

// The colour of a net, from the colour number of each net by net number (the net
// configuration's list): index 0 for a net number <= 0; black for a net number that has no
// entry (beyond the list, not a whole number, or no list read).
Colour NetColour(const std::vector<double>& colourNumbers, double net);

}  // namespace laytint
