#include "plot/draw_pad.h"

#include "layers/colour_palette.h"
#include "layers/layer_table.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

// The layer-word bits of TOP1 (mask "80000000") and BOT1 (mask "8000").
constexpr std::uint32_t kTop1Bit = 0x80000000;
constexpr std::uint32_t kBot1Bit = 0x8000;

// Lands below this size are stroked with their own size as width, larger ones with the default
// width; the radius is pulled in so that the stroke stays inside the land.
constexpr double kThinLandLimit = 500;
constexpr double kThinLandInset = 50;
constexpr double kWideLandInset = 200;
// A rectangular land is outlined 20 size units (0.02 mm) smaller than the pad.
constexpr double kRectLandInset = 20;
// Lands and openings use 10·RoundDown(s/2) design units per half side; the cross, the thermal arcs
// and the clearance ring use 5·s, not rounded.

constexpr double kCrossWidth = 100;
constexpr double kCrossColour = 2;  // red

double HalfExtent(double size) { return kDesignUnitsPerSizeUnit * RoundDown(size / 2); }

void DrawRoundLand(Canvas& canvas, double x, double y, double size) {
  const double radius = HalfExtent(size);
  if (size < kThinLandLimit) {
    canvas.DrawCircle(size, x, y, radius - kThinLandInset);
  } else {
    canvas.DrawCircle(0, x, y, radius - kWideLandInset);
  }
}

void DrawRectLand(Canvas& canvas, double x, double y, double w, double h) {
  DrawRectOutline(canvas, x, y, w - kRectLandInset, h - kRectLandInset);
}

void DrawLand(Canvas& canvas, const PadContext& pad, bool rectangular, double w, double h) {
  if (rectangular) {
    DrawRectLand(canvas, pad.x, pad.y, w, h);
  } else {
    DrawRoundLand(canvas, pad.x, pad.y, w);
  }
}

void DrawTopLand(Canvas& canvas, const PadContext& pad) {
  if (pad.Bit(kTopPresentBit)) DrawLand(canvas, pad, pad.Bit(kTopRectBit), pad.topW, pad.topH);
}

void DrawBottomLand(Canvas& canvas, const PadContext& pad) {
  if (pad.Bit(kBotPresentBit)) DrawLand(canvas, pad, pad.Bit(kBotRectBit), pad.botW, pad.botH);
}

// The red cross over a W by H pad that marks a surface pad without a metal-mask opening.
void DrawCheckCross(Canvas& canvas, const PadContext& pad, double w, double h) {
  const double a = kHalfSizeUnit * w;
  const double b = kHalfSizeUnit * h;
  UseColour(canvas, kCrossColour);
  canvas.DrawLine(kCrossWidth, pad.x - a, pad.y - b, pad.x + a, pad.y + b);
  UseColour(canvas, kCrossColour);
  canvas.DrawLine(kCrossWidth, pad.x - a, pad.y + b, pad.x + a, pad.y - b);
  canvas.RestateColour(kBlackColour);
}

// A surface pad on one side only, without a hole, whose metal-mask opening is missing.
bool NeedsCheckCross(const PadContext& pad, std::uint32_t ownSide, std::uint32_t otherSide,
                     const PlotOptions& options) {
  return options.metalMaskCheck && (pad.layerBits & ownSide) != 0 &&
         (pad.layerBits & otherSide) == 0 && pad.hole <= 0;
}

}  // namespace

void DrawRectOutline(Canvas& canvas, double x, double y, double w, double h) {
  const double a = HalfExtent(w);
  const double b = HalfExtent(h);
  canvas.DrawLine(0, x - a, y + b, x + a, y + b);
  canvas.DrawLine(0, x - a, y - b, x + a, y - b);
  canvas.DrawLine(0, x - a, y + b, x - a, y - b);
  canvas.DrawLine(0, x + a, y + b, x + a, y - b);
}

void DrawPad(const PadContext& pad, std::uint32_t layerBit, std::string_view padCode, double net,
             PlotEnv& env) {
  Canvas& canvas = env.canvas;
  const auto applyNetColour = [&] { ApplyDrawnNetColour(env, net); };
  const auto onThisLayer = [&] { return (pad.layerBits & layerBit) != 0; };
  if (padCode.size() != 1) return;

  switch (padCode[0]) {
    case '1':  // TOP1
      if (onThisLayer()) {
        applyNetColour();
        DrawTopLand(canvas, pad);
      }
      break;
    case '2':  // BOT1
      if (onThisLayer()) {
        applyNetColour();
        DrawBottomLand(canvas, pad);
      }
      break;
    case '3':  // REGISTA: the opening's presence bit alone decides
      if (pad.Bit(kTopResistPresentBit)) {
        applyNetColour();
        DrawLand(canvas, pad, pad.Bit(kTopResistRectBit), pad.topResistW, pad.topResistH);
      }
      break;
    case '4':  // REGISTB
      if (pad.Bit(kBotResistPresentBit)) {
        applyNetColour();
        DrawLand(canvas, pad, pad.Bit(kBotResistRectBit), pad.botResistW, pad.botResistH);
      }
      break;
    case '5':  // METALUA
      if (pad.topMetalFlag) {
        applyNetColour();
        DrawTopLand(canvas, pad);
      } else if (NeedsCheckCross(pad, kTop1Bit, kBot1Bit, env.options)) {
        DrawCheckCross(canvas, pad, pad.topW, pad.topH);
      }
      break;
    case '6':  // METALLB
      if (pad.bottomMetalFlag) {
        applyNetColour();
        DrawBottomLand(canvas, pad);
      } else if (NeedsCheckCross(pad, kBot1Bit, kTop1Bit, env.options)) {
        DrawCheckCross(canvas, pad, pad.botW, pad.botH);
      }
      break;
    case '7':  // inner signal layers
      if (onThisLayer()) {
        applyNetColour();
        if (pad.Bit(kInnerPresentBit)) {
          if (pad.Bit(kInnerSquareBit)) {
            DrawRectLand(canvas, pad.x, pad.y, pad.innerSize, pad.innerSize);
          } else {
            DrawRoundLand(canvas, pad.x, pad.y, pad.innerSize);
          }
        }
      }
      break;
    case '8':  // planes: only through pads reach them
      if ((pad.layerBits & kTop1Bit) != 0 && (pad.layerBits & kBot1Bit) != 0) {
        applyNetColour();
        if (onThisLayer()) {
          DrawThermal(canvas, pad.x, pad.y, pad.thermalInner, pad.thermalOuter);
        } else {
          const double radius = kHalfSizeUnit * (RoundDown(pad.hole) + RoundDown(pad.planeClearance));
          canvas.DrawCircle(0, pad.x, pad.y, radius);
        }
      }
      break;
    default:  // "0", "9": nothing on this layer
      break;
  }
}

}  // namespace laytint
