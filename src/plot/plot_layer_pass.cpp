/*
 * Turns one layer's records into drawing calls. LayerPass watches for "#DATA" and "#RATS", and
 * hands each line between them to PlotRecord. PlotRecord dispatches on the first byte to the line,
 * arc, pad, rectangle and hole handlers, passing the LayerPassState built from the layer's table
 * entry. A line fed alone gets, as its line before, field 2 of the previous data line kept in
 * PreviousField2. PlotLayerPass drives one pass over a freshly opened reader.
 */
#include "plot/plot_layer_pass.h"

#include "layers/colour_palette.h"
#include "layers/layer_table.h"
#include "plot/layer_pass_handlers.h"

namespace laytint {

namespace {

constexpr std::string_view kDataMarker = "#DATA";
constexpr std::string_view kRatsMarker = "#RATS";

constexpr GroupPrefixes kCopperLinePrefixes{"LINE 1 ", "LINE 33", "LINE 3 "};
constexpr GroupPrefixes kAuxiliaryLinePrefixes{"LINE 16", "LINE 48", "LINE 18"};
constexpr GroupPrefixes kCopperArcPrefixes{"ARC 1 ", "ARC 33", "ARC 3 "};
constexpr GroupPrefixes kAuxiliaryArcPrefixes{"ARC 16", "ARC 48", "ARC 18"};
constexpr std::string_view kCopperRectanglePrefix = "SOP 1 ";
constexpr std::string_view kAuxiliaryRectanglePrefix = "SOP 16";
constexpr std::string_view kAuxiliaryGroup = "16";

// Offers a record to the handlers. The first byte only saves the handlers' own prefix tests
// on lines that cannot be theirs.
void PlotRecord(SharedLine& shared, LayerPassState& state) {
  const std::string_view line = shared.Line();
  if (line.empty()) return;
  switch (line[0]) {
    case 'L':
      PlotLineRecord(shared, state);
      break;
    case 'A':
      PlotArcRecord(shared, state);
      break;
    case 'V':
    case 'P':
      PlotPadRecord(shared, state);
      break;
    case 'S':
      PlotRectangleRecord(line, state);
      // Both handlers see every 'S' line and each tests its own prefix.
      PlotHoleRecord(shared, state);
      break;
    default:
      break;
  }
}

}  // namespace

// The single-line width is given in mm and held in design units.
LayerPassState::LayerPassState(PlotEnv& plotEnv, const LayerEntry& entry)
    : env(plotEnv),
      layer(entry),
      singleLineWidth(plotEnv.options.singleLineWidthMm * kDesignUnitsPerMm),
      padsShown(PadCodeShowsPads(entry.padCode)),
      layerBit(MaskBit(entry.layerMask)) {
  // Group "16" takes the auxiliary prefix sets; every other group takes the copper ones.
  const bool auxiliary = layer.layerGroup == kAuxiliaryGroup;
  linePrefixes = auxiliary ? kAuxiliaryLinePrefixes : kCopperLinePrefixes;
  arcPrefixes = auxiliary ? kAuxiliaryArcPrefixes : kCopperArcPrefixes;
  rectanglePrefix = auxiliary ? kAuxiliaryRectanglePrefix : kCopperRectanglePrefix;
}

void PreviousField2::Take(std::string_view line) {
  const std::size_t n = line.size();
  std::size_t i = 0;
  int spaces = 0;
  while (i < n && spaces < 2) {
    if (line[i] == ' ') ++spaces;
    ++i;
  }
  // Cleared first so a field from an earlier line never survives: a line without two spaces, or a
  // field 2 longer than kKept, leaves it empty, which SetMetalFlags reads as neither flag.
  size_ = 0;
  if (spaces < 2) return;  // no field 2: neither metal flag
  const std::size_t start = i;
  while (i < n && line[i] != ' ' && i - start <= kKept) ++i;
  const std::size_t length = i - start;
  if (length > kKept) return;
  for (std::size_t k = 0; k < length; ++k) text_[k] = line[start + k];
  size_ = length;
}

namespace {
// StartsWith for the short record prefixes, without a call to memcmp per test.
bool BeginsWith(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (line[i] != prefix[i]) return false;
  }
  return true;
}
}  // namespace

// Index of the first prefix that the line starts with, in the order of `prefixes`; -1 when none
// does.
int StartingPrefix(std::string_view line, const GroupPrefixes& prefixes) {
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    if (BeginsWith(line, prefixes[i])) return static_cast<int>(i);
  }
  return -1;
}

// Searches the whole line, not just its start; with index -1 no prefix may occur anywhere.
bool HoldsNoOtherPrefix(std::string_view line, const GroupPrefixes& prefixes, int index) {
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    if (static_cast<int>(i) != index && line.find(prefixes[i]) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

Colour LayerColour(std::string_view identifier) {
  return PaletteColour(LookupLayer(identifier).colourIndex);
}

LayerPass::LayerPass(std::string_view currentLayer, PlotEnv& env, const PassStart& start)
    : state_(env, LookupLayer(currentLayer)),
      layerColours_(env.options.colouring == Colouring::LayerColours),
      layerColour_(LayerColour(currentLayer)),
      inData_(start.state.inData),
      done_(start.state.done) {
  // Set in the body because result_ is declared before state_ and would otherwise be built before
  // the entry it copies.
  result_ = LayerPassResult{std::string(state_.layer.layerGroup),
                            std::string(state_.layer.layerMask), std::string(state_.layer.padCode)};
}

bool LayerPass::Feed(std::string_view line) {
  // The shared line gets the field kept from the line before; this line's own field is taken only
  // after it is drawn.
  own_.Set(line, previous_.View());
  const bool record = Feed(own_);
  // The first record's PreviousRecord is the "#DATA" line itself; only a VIA/PAD record reads
  // it.
  if (inData_ && state_.padsShown) previous_.Take(line);
  return record;
}

bool LayerPass::Feed(SharedLine& shared) {
  const std::string_view line = shared.Line();
  if (!inData_) {
    // The "#DATA" line itself is not counted as a record.
    inData_ = StartsWith(line, kDataMarker);
    return false;
  }
  // The layer colour comes back before every record, after anything that changed it (hole
  // marks and check crosses set black). Also before the "#RATS" line, not at the end of the
  // file.
  Canvas& canvas = state_.env.canvas;
  if (layerColours_) canvas.SelectColour(layerColour_);
  // "#RATS" ends the pass and is not a record.
  if (!line.empty() && line[0] == '#' && StartsWith(line, kRatsMarker)) {
    done_ = true;
    return false;
  }
  PlotRecord(shared, state_);
  return true;
}

LayerPassResult PlotLayerPass(std::string_view currentLayer, LineReader& design, PlotEnv& env,
                              const ProgressFn& progress) {
  LayerPass pass(currentLayer, env);
  std::string_view line;
  int sinceYield = 0;
  LeftOutTally& leftOut = env.canvas.LeftOut();
  while (!pass.Done() && design.Next(line)) {
    const std::uint64_t leftOutBefore = leftOut.drawingCalls;
    const bool record = pass.Feed(line);
    // A line whose drawing calls were left out is noted by its line number.
    if (leftOut.drawingCalls != leftOutBefore) leftOut.NoteRecord(design.LineNumber());
    // Progress counts records only, so lines outside the data section do not advance it.
    if (record && ++sinceYield >= kLinesPerYield) {
      sinceYield = 0;
      if (progress) progress(design.BytesConsumed(), design.FileSize());
    }
  }
  return pass.Result();
}

}  // namespace laytint
