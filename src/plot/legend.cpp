#include "plot/legend.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "layers/colour_palette.h"
#include "plot/plot_layer_pass.h"

namespace laytint {

namespace {

constexpr double kRowPitchPt = 10;
constexpr double kTextSizePt = 8;
constexpr double kLineLengthPt = 18;
constexpr double kLineThicknessPt = 2;
constexpr double kLineRaisePt = 2.5;  // the line's middle above the baseline: mid-height of digits
constexpr double kLabelGapPt = 4;
// A line whose contrast with white paper is below about 1.24:1 (relative luminance, as WCAG
// reckons it, above 0.8) all but vanishes there: white, the palette's near-white grey (1.17:1)
// and pure yellow (1.07:1). Cyan (1.25:1) and green (1.37:1) are the palest that still show.
constexpr double kPaleLuminance = 0.8;
// The outline of a pale line: a frame of dark grey around it, thin enough not to change its
// colour's look.
constexpr double kOutlinePt = 0.3;
constexpr Colour kOutlineColour{0.35, 0.35, 0.35};

// A colour component as light, undoing sRGB's transfer curve.
double Linear(double component) {
  return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

std::array<PagePoint, 4> LineCorners(PagePoint at, double baseline, double grownBy) {
  const double bottom = baseline + kLineRaisePt - kLineThicknessPt / 2 - grownBy;
  const double top = bottom + kLineThicknessPt + 2 * grownBy;
  const double left = at.x - grownBy;
  const double right = at.x + kLineLengthPt + grownBy;
  return {{{left, bottom}, {right, bottom}, {right, top}, {left, top}}};
}

void DrawKeyLine(Canvas& canvas, PagePoint at, double baseline, const Colour& colour) {
  // The outline is a frame behind the line: the line is filled over it.
  if (PaleOnPaper(colour)) {
    canvas.FillPolygon(LineCorners(at, baseline, kOutlinePt), kOutlineColour);
  }
  canvas.FillPolygon(LineCorners(at, baseline, 0), colour);
}

// The lines of a key of `rows`: the rows shown and "… N more" for the rest.
std::size_t KeyLines(std::span<const KeyRow> rows) {
  const std::size_t shown = std::min(rows.size(), kMaxKeyRows);
  return shown + (rows.size() > shown ? 1 : 0);
}

double Baseline(PagePoint at, std::size_t line, std::size_t lines) {
  return at.y + static_cast<double>(lines - 1 - line) * kRowPitchPt;
}

std::string MoreText(std::size_t more) { return "… " + std::to_string(more) + " more"; }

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

bool PaleOnPaper(const Colour& colour) {
  const double luminance =
      0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
  return luminance > kPaleLuminance;
}

void DrawKey(Canvas& canvas, std::span<const KeyRow> rows, PagePoint at) {
  const std::size_t shown = std::min(rows.size(), kMaxKeyRows);
  const std::size_t lines = KeyLines(rows);
  const double labelX = at.x + kLineLengthPt + kLabelGapPt;
  for (std::size_t i = 0; i < lines; ++i) {
    const double baseline = Baseline(at, i, lines);
    if (i == shown) {
      canvas.DrawText({labelX, baseline}, kTextSizePt, MoreText(rows.size() - shown));
      break;
    }
    const KeyRow& row = rows[i];
    DrawKeyLine(canvas, at, baseline, row.colour);
    if (row.designText) {
      canvas.DrawDesignText({labelX, baseline}, kTextSizePt, row.label);
    } else {
      canvas.DrawText({labelX, baseline}, kTextSizePt, row.label);
    }
  }
}

std::optional<PageBox> KeyBox(std::span<const KeyRow> rows, PagePoint at) {
  const std::size_t shown = std::min(rows.size(), kMaxKeyRows);
  const std::size_t lines = KeyLines(rows);
  const double labelX = at.x + kLineLengthPt + kLabelGapPt;
  std::optional<PageBox> box;
  const auto take = [&box](const PageBox& part) { box = box ? box->Joined(part) : part; };
  for (std::size_t i = 0; i < lines; ++i) {
    const double baseline = Baseline(at, i, lines);
    if (i == shown) {
      take(TextInkBox({labelX, baseline}, kTextSizePt, MoreText(rows.size() - shown)));
      break;
    }
    const std::array<PagePoint, 4> line = LineCorners(at, baseline, kOutlinePt);
    take({line[0].x, line[0].y, line[2].x, line[2].y});
    take(rows[i].designText ? DesignTextInkBox({labelX, baseline}, kTextSizePt, rows[i].label)
                            : TextInkBox({labelX, baseline}, kTextSizePt, rows[i].label));
  }
  return box;
}

}  // namespace laytint
