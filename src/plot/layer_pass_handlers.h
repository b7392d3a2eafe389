#pragma once
// The record handlers of one layer pass and the state they share. Coordinates and widths in
// design units of 1/10000 mm; VIA/PAD sizes in 1/1000 mm.
#include <array>
#include <cstddef>
#include <string_view>

#include "design/design_record.h"
#include "design/record_fields.h"
#include "layers/layer_table.h"
#include "plot/layer_hole.h"
#include "plot/pad_context.h"
#include "plot/plot_env.h"
#include "util/units.h"

namespace laytint {

// Fields a record must have to be plotted; shorter records are skipped.
inline constexpr std::size_t kLineFields = 12;
inline constexpr std::size_t kArcFields = 14;
inline constexpr std::size_t kRectangleFields = 12;
inline constexpr std::size_t kPadFields = 28;
inline constexpr std::size_t kHoleFields = 15;

// Thin-line limits with solid display off: narrower tracks are one centre line.
inline constexpr double kThinLineLimit = 100;  // 0.01 mm
inline constexpr double kThinArcLimit = 1000;  // 0.1 mm

// The single-line width is chosen in millimetres and drawn in design units.

// The three record prefixes of one kind in one layer group. "LINE 3 " keeps its space so that
// it does not take "LINE 33" records.
using GroupPrefixes = std::array<std::string_view, 3>;

// Field 2 of the line read before the current one: all that a VIA/PAD record needs of its
// PreviousRecord. Only a field of 4 or 8 characters sets a metal flag, so a longer one is
// kept as none.
class PreviousField2 {
 public:
  void Take(std::string_view line);
  std::string_view View() const { return std::string_view(text_.data(), size_); }

 private:
  static constexpr std::size_t kKept = 8;
  std::array<char, kKept> text_{};
  std::size_t size_ = 0;
};

struct LayerPassState {
  LayerPassState(PlotEnv& plotEnv, const LayerEntry& entry);

  PlotEnv& env;
  LayerEntry layer;
  double singleLineWidth;  // in design units
  GroupPrefixes linePrefixes;
  GroupPrefixes arcPrefixes;
  std::string_view rectanglePrefix;
  bool padsShown;  // PadCodeShowsPads
  std::uint32_t layerBit;  // MaskBit of the layer's mask, tested against pads' layer words

  // Reused from record to record.
  RecordFields fields;
};

// topMetalFlag and bottomMetalFlag from the line before, the flags of field 21 with bit 11
// forced, the copied fields and the layer word (field 27) of a VIA/PAD record of at least 28
// fields.
void FillPadContext(std::string_view previousField2, const RecordFields& record, PadContext& pad);

// The line being fed to the layer passes. What several passes read of it (field 5, a VIA/PAD
// record's context) is worked out once, when the first of them asks.
class SharedLine {
 public:
  // `line` becomes current; `previousField2` is field 2 of the line before it.
  void Set(std::string_view line, std::string_view previousField2) {
    line_ = line;
    previousField2_ = previousField2;
    field5Read_ = false;
    padRead_ = false;
    holeRead_ = false;
  }
  std::string_view Line() const { return line_; }
  std::string_view Field5() {
    if (!field5Read_) {
      field5_ = LeadingField(line_, 5);
      field5Read_ = true;
    }
    return field5_;
  }
  // For a VIA/PAD line: its context and net (field 4), or null when it has fewer than 28
  // fields.
  const PadContext* Pad(double& net);
  // For an SSS line of a hole type code with at least 15 fields: its hole; else null.
  const HoleMark* Hole();

 private:
  std::string_view line_;
  std::string_view previousField2_;
  bool field5Read_ = false;
  std::string_view field5_;
  bool padRead_ = false;
  bool padComplete_ = false;
  double padNet_ = 0;
  RecordFields padFields_;
  PadContext pad_;
  bool holeRead_ = false;
  bool holeComplete_ = false;
  RecordFields holeFields_;
  HoleMark hole_{};
};

// Each handler tests its own prefix and passes over records of other kinds, of the other
// layer group, of other layers, and records too short to plot.
void PlotLineRecord(SharedLine& line, LayerPassState& state);
void PlotArcRecord(SharedLine& line, LayerPassState& state);
void PlotPadRecord(SharedLine& line, LayerPassState& state);
void PlotRectangleRecord(std::string_view line, LayerPassState& state);
void PlotHoleRecord(SharedLine& line, LayerPassState& state);

// A Line or Arc record of the group: the sum of the positions (1-based, 0 when absent) at
// which the group's three prefixes occur in the line is 1, that is, the line starts with one
// of them and holds neither other anywhere. Tested in two steps, the cheap one first:
// StartingPrefix gives the index of the prefix the line starts with (or -1), and
// HoldsNoOtherPrefix checks the rest of the rule for it.
int StartingPrefix(std::string_view line, const GroupPrefixes& prefixes);
bool HoldsNoOtherPrefix(std::string_view line, const GroupPrefixes& prefixes, int index);

// Pad codes "1" to "8" show pads. On a layer with any other code DrawPad draws nothing and
// sets no colour, so its VIA/PAD records are passed over unread.
bool PadCodeShowsPads(std::string_view padCode);

}  // namespace laytint
