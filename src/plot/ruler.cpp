#include "plot/ruler.h"

#include <algorithm>
#include <array>

#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

constexpr std::array<int, 4> kRulerLengthsMm{100, 50, 20, 10};  // the largest first
constexpr double kRulerShareOfWidth = 0.2;
constexpr double kRightMarginPt = 30;
constexpr double kBaselinePt = 10;  // the title block's baseline
constexpr double kBarPt = 1;        // the bar's thickness
constexpr double kTickWidthPt = 0.8;
constexpr double kEndTickPt = 6;  // heights above the baseline
constexpr double kCentreTickPt = 4;
constexpr double kCaptionSizePt = 8;
constexpr double kCaptionGapPt = 2;  // between the end ticks' tops and the caption's baseline
// The page font's Latin characters are half an em wide (its /W entries), so a caption of
// digits and letters can be placed without measuring it.
constexpr double kCaptionCharEm = 0.5;

}  // namespace

int RulerLengthMm(double pageWidthPt, double scale) {
  for (const int lengthMm : kRulerLengthsMm) {
    if (RulerLengthPt(lengthMm, scale) <= kRulerShareOfWidth * pageWidthPt) return lengthMm;
  }
  return kRulerLengthsMm.back();
}

double RulerLengthPt(int lengthMm, double scale) {
  return ToPoints(lengthMm * kDesignUnitsPerMm, scale);
}

std::string RulerCaption(int lengthMm, double scale) {
  std::string caption = std::to_string(lengthMm);
  caption += " mm (";
  AppendNumber(caption, 100 * scale);
  caption += "%)";
  return caption;
}

void DrawRuler(Canvas& canvas, const PageSetup& page, double scale, double captionScale) {
  const int lengthMm = RulerLengthMm(page.widthPt, scale);
  const double right = CutToHundredths(page.widthPt - kRightMarginPt);
  const double left = right - RulerLengthPt(lengthMm, scale);
  const double middle = (left + right) / 2;
  const double y = kBaselinePt;
  const double t = kTickWidthPt;
  const std::array<PagePoint, 12> outline{{
      {left, y},
      {right, y},
      {right, y + kEndTickPt},
      {right - t, y + kEndTickPt},
      {right - t, y + kBarPt},
      {middle + t / 2, y + kBarPt},
      {middle + t / 2, y + kCentreTickPt},
      {middle - t / 2, y + kCentreTickPt},
      {middle - t / 2, y + kBarPt},
      {left + t, y + kBarPt},
      {left + t, y + kEndTickPt},
      {left, y + kEndTickPt},
  }};
  canvas.FillPolygon(outline, kBlackColour);

  // Centred over the bar, but never beyond its right end (a short bar at a small scale).
  const std::string caption = RulerCaption(lengthMm, captionScale);
  const double captionPt = static_cast<double>(caption.size()) * kCaptionCharEm * kCaptionSizePt;
  const double captionX = std::min(middle - captionPt / 2, right - captionPt);
  canvas.DrawText({CutToHundredths(captionX), y + kEndTickPt + kCaptionGapPt}, kCaptionSizePt,
                  caption);
}

}  // namespace laytint
