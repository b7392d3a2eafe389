#include "plot/legend.h"

#include <algorithm>
#include <array>

#include "layers/colour_palette.h"
#include "plot/plot_layer_pass.h"

namespace laytint {

namespace {

constexpr double kLeftPt = 80;            // the title block's left edge
constexpr double kLowestBaselinePt = 30;  // clear of the title block's 12-point caption at 10
constexpr double kRowPitchPt = 10;
constexpr double kTextSizePt = 8;
constexpr double kLineLengthPt = 18;
constexpr double kLineThicknessPt = 2;
constexpr double kLineRaisePt = 2.5;  // the line's middle above the baseline: mid-height of digits
constexpr double kLabelGapPt = 4;

void DrawKeyLine(Canvas& canvas, double baseline, const Colour& colour) {
  const double bottom = baseline + kLineRaisePt - kLineThicknessPt / 2;
  const double top = bottom + kLineThicknessPt;
  const double right = kLeftPt + kLineLengthPt;
  const std::array<PagePoint, 4> corners{
      {{kLeftPt, bottom}, {right, bottom}, {right, top}, {kLeftPt, top}}};
  canvas.FillPolygon(corners, colour);
}

}  // namespace

std::vector<KeyRow> LayerKeyRows(std::span<const std::string> layers) {
  std::vector<KeyRow> rows;
  rows.reserve(layers.size());
  for (const std::string& layer : layers) rows.push_back({LayerColour(layer), layer, false});
  return rows;
}

std::vector<KeyRow> NetKeyRows(std::span<const std::size_t> nets, const NetColourNumbers& colours,
                               const NetNames& names) {
  std::vector<KeyRow> rows;
  rows.reserve(nets.size());
  for (const std::size_t net : nets) {
    const Colour colour = NetColour(colours, static_cast<double>(net));
    if (net < names.size() && !names[net].empty()) {
      rows.push_back({colour, names[net], true});
    } else {
      rows.push_back({colour, "net " + std::to_string(net), false});
    }
  }
  return rows;
}

void DrawKey(Canvas& canvas, std::span<const KeyRow> rows) {
  const std::size_t shown = std::min(rows.size(), kMaxKeyRows);
  const std::size_t lines = shown + (rows.size() > shown ? 1 : 0);
  const double labelX = kLeftPt + kLineLengthPt + kLabelGapPt;
  for (std::size_t i = 0; i < lines; ++i) {
    const double baseline = kLowestBaselinePt + static_cast<double>(lines - 1 - i) * kRowPitchPt;
    if (i == shown) {
      canvas.DrawText({labelX, baseline}, kTextSizePt,
                      "… " + std::to_string(rows.size() - shown) + " more");
      break;
    }
    const KeyRow& row = rows[i];
    DrawKeyLine(canvas, baseline, row.colour);
    if (row.designText) {
      canvas.DrawDesignText({labelX, baseline}, kTextSizePt, row.label);
    } else {
      canvas.DrawText({labelX, baseline}, kTextSizePt, row.label);
    }
  }
}

}  // namespace laytint
