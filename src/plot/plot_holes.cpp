#include "plot/plot_holes.h"

#include <array>
#include <cstdint>

#include "design/design_record.h"
#include "design/record_fields.h"
#include "layers/layer_table.h"
#include "plot/layer_hole.h"
#include "plot/track_outlines.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

// Solid display paints holes grey over the copper, outlines stay black.
constexpr Colour kHoleColourSolid{0.5, 0.5, 0.5};
constexpr Colour kHoleByLayerColourSolid{0.75, 0.5, 0.5};
constexpr Colour kHoleColourOutline = kBlackColour;

// Fields a record must have for a pass to take it: a VIA/PAD hole needs field 18 (and field 27
// when holes go by layer), an SSS hole field 14.
constexpr std::size_t kPadFieldsByLayer = 28;
constexpr std::size_t kSssFields = 15;

constexpr std::size_t kPadNet = 4, kPadX = 5, kPadY = 6, kPadHole = 18, kPadLayerWord = 27;
constexpr std::size_t kSssCode = 3, kSssX = 4, kSssY = 5, kSssDx = 8, kSssDy = 9, kSssDiameter = 10,
                      kSssShape = 14;

// The extra circles at the ends of an outlined slot.
constexpr double kSlotEndWidth = 1000;

struct HoleFilter {
  bool byLayer = false;
  bool copperFirstLayer = false;  // first plotted layer is of group "1"
  std::string_view firstLayerMask;
};

// Field 18 decides first: most pads have no hole, and their records need no further reading.
// A field that is missing reads as no hole, as a record too short for the pass is skipped.
void DrawPadHole(std::string_view line, const HoleFilter& filter, Canvas& canvas, bool solid) {
  const double hole = ReadDecimal(LeadingField(line, kPadHole));
  if (!(hole > 0)) return;
  // Holes by layer read the layer word (field 27), and the record must reach it to be taken at
  // all; otherwise only the position is needed.
  std::array<std::string_view, kPadFieldsByLayer> fields;
  if (filter.byLayer) {
    if (SplitLeadingFields(line, fields) < kPadFieldsByLayer) return;
    if (!(filter.copperFirstLayer && MaskBitSet(fields[kPadLayerWord], filter.firstLayerMask))) {
      return;
    }
  } else {
    SplitFields(line, fields.data(), kPadY + 1);
  }
  canvas.BeginNet(ReadDecimal(fields[kPadNet]));
  const double x = ReadDecimal(fields[kPadX]);
  const double y = ReadDecimal(fields[kPadY]);
  const double r = kDesignUnitsPerSizeUnit * RoundDown(hole / 2);
  if (solid) {
    // A zero-length stroke with round caps is a filled disc.
    canvas.DrawLine(2 * r, x, y, x, y);
  } else {
    canvas.DrawCircle(0, x, y, r);
  }
}

void DrawSssHole(std::string_view line, Canvas& canvas, bool solid) {
  std::array<std::string_view, kSssFields> fields;
  if (SplitLeadingFields(line, fields) < kSssFields) return;
  if (!IsHoleTypeCode(fields[kSssCode])) return;
  canvas.BeginNet(0);  // an SSS hole is on no net
  const double x = HexValue(fields[kSssX]);
  const double y = HexValue(fields[kSssY]);
  const double d = HexValue(fields[kSssDiameter]);
  const double dx = SignedHexValue(fields[kSssDx]);
  const double dy = SignedHexValue(fields[kSssDy]);
  // An empty field 14 has no last character "0": only zero offsets make it round.
  const std::string_view shape = fields[kSssShape];
  const bool round = (!shape.empty() && shape.back() == '0') || (dx == 0 && dy == 0);
  if (round) {
    if (solid) {
      canvas.DrawLine(d, x, y, x, y);
    } else {
      canvas.DrawCircle(0, x, y, d / 2);
    }
  } else if (solid) {
    canvas.DrawLine(d, x - dx, y - dy, x + dx, y + dy);
  } else {
    DrawSegmentOutline(canvas, x - dx, y - dy, x + dx, y + dy, d);
    canvas.DrawCircle(kSlotEndWidth, x + dx, y + dy, d / 2);
    canvas.DrawCircle(kSlotEndWidth, x - dx, y - dy, d / 2);
  }
}

void RunHolePass(HolePass& pass, LineReader& design, LeftOutTally& leftOut,
                 const ProgressFn& progress) {
  int sinceYield = 0;
  std::string_view line;
  while (!pass.Done()) {
    if (++sinceYield >= kLinesPerYield) {
      sinceYield = 0;
      if (progress) progress(design.BytesConsumed(), design.FileSize());
    }
    if (!design.Next(line)) break;
    const std::uint64_t leftOutBefore = leftOut.drawingCalls;
    pass.Feed(line);
    if (leftOut.drawingCalls != leftOutBefore) leftOut.NoteRecord(design.LineNumber());
  }
}

}  // namespace

HolePass::HolePass(PlotEnv& env, const PassStart& start)
    : env_(env), inData_(start.state.inData), done_(start.state.done) {
  if (!start.continues) {
    env_.canvas.RestateColour(env_.options.Solid() ? kHoleColourSolid : kHoleColourOutline);
  }
}

HolePass::HolePass(PlotEnv& env, std::string_view firstLayerGroup, std::string_view firstLayerMask,
                   const PassStart& start)
    : env_(env),
      byLayer_(true),
      copperFirstLayer_(firstLayerGroup == "1"),
      firstLayerMask_(firstLayerMask),
      inData_(start.state.inData),
      done_(start.state.done) {
  if (!start.continues) {
    env_.canvas.RestateColour(env_.options.Solid() ? kHoleByLayerColourSolid : kHoleColourOutline);
  }
}

void HolePass::Feed(std::string_view line) {
  if (line.empty()) return;
  const bool solid = env_.options.Solid();
  switch (line[0]) {
    case '#':
      if (StartsWith(line, "#RATS")) done_ = true;
      if (StartsWith(line, "#DATA")) inData_ = true;
      break;
    case 'V':
    case 'P':
      if (inData_ && (StartsWith(line, "VIA ") || StartsWith(line, "PAD "))) {
        const HoleFilter filter{byLayer_, copperFirstLayer_, firstLayerMask_};
        DrawPadHole(line, filter, env_.canvas, solid);
      }
      break;
    case 'S':
      // SSS holes count wherever they stand before "#RATS", also before "#DATA".
      if (StartsWith(line, "SSS")) DrawSssHole(line, env_.canvas, solid);
      break;
    default:
      break;
  }
}

void PlotHoles(LineReader& design, PlotEnv& env, const ProgressFn& progress) {
  HolePass pass(env);
  RunHolePass(pass, design, env.canvas.LeftOut(), progress);
}

void PlotHolesByLayer(LineReader& design, PlotEnv& env, std::string_view firstLayerGroup,
                      std::string_view firstLayerMask, const ProgressFn& progress) {
  HolePass pass(env, firstLayerGroup, firstLayerMask);
  RunHolePass(pass, design, env.canvas.LeftOut(), progress);
}

}  // namespace laytint
