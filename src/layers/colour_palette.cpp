#include "layers/colour_palette.h"

#include <cmath>
#include <cstddef>

#include "app/plot_settings.h"
#include "pdf/canvas.h"
#include "util/number_text.h"

namespace laytint {

namespace {

constexpr std::string_view kBlack = "0 0 0 RG";
constexpr std::string_view kWhite = "1 1 1 RG";
constexpr int kWhiteIndex = 100;

// Indices 0..31; the unlisted ones (15..19) are black like every other unknown key.
constexpr std::string_view kPalette[32] = {
    "0 0 0 RG",
    "0 0 1 RG",
    "1 0 0 RG",
    "1 0 1 RG",
    "0 1 0 RG",
    "0 1 1 RG",
    "1 1 0 RG",
    "0.5 0.5 0.5 RG",
    "0 0 0 RG",
    "0 0 0.5 RG",
    "0.5 0 0 RG",
    "0.39 0 0.39 RG",
    "0 0.5 0 RG",
    "0 0.5 0.5 RG",
    "0.5 0.5 0.25 RG",
    kBlack,
    kBlack,
    kBlack,
    kBlack,
    kBlack,
    "0.92 0.61 0.58 RG",
    "1 0.85 0.44 RG",
    "0.76 0.91 0.59 RG",
    "0.52 0.84 0.46 RG",
    "0.59 0.87 0.68 RG",
    "0.92 0.93 0.93 RG",
    "0.49 0.78 0.91 RG",
    "0.31 0.59 0.85 RG",
    "0.5 0.5 1 RG",
    "0.69 0.58 0.94 RG",
    "0.82 0.58 0.93 RG",
    "0.91 0.6 0.61 RG",
};

std::string_view ColourOfWholeIndex(double index) {
  if (index == kWhiteIndex) return kWhite;
  if (index >= 0 && index < static_cast<double>(std::size(kPalette))) {
    return kPalette[static_cast<std::size_t>(index)];
  }
  return kBlack;  // -1, -2 and every other key
}

}  // namespace

// The palette is keyed by the index's decimal text, so a value is first written in the
// number format: 3.0000000000000004 is "3" and selects row 3, 3.5 selects no row.
std::string_view StrokeColour(double index) {
  if (index == std::floor(index)) return ColourOfWholeIndex(index);
  if (!std::isfinite(index)) return kBlack;
  const double key = ReadDecimal(FormatNumber(index));
  return key == std::floor(key) ? ColourOfWholeIndex(key) : kBlack;
}

std::string_view NetColour(const NetColourNumbers& list, double net) {
  if (net <= 0) return StrokeColour(0);
  // A net without an entry (beyond the list, no list read, or not a whole number) is black.
  if (!(net == std::floor(net)) || net >= static_cast<double>(list.size())) return kBlack;
  return StrokeColour(list[static_cast<std::size_t>(net)]);
}

void ApplyNetColour(Canvas& canvas, const PlotSettings& settings, const NetColourNumbers& list,
                    double net) {
  if (!settings.OPT3) return;
  const std::string_view colour = NetColour(list, net);
  if (colour != canvas.CurrentColour()) canvas.WriteColour(colour);
}

}  // namespace laytint
