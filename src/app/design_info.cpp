/*
 * Builds the text that --info prints for one scanned design. It gives the extents in design units
 * and in mm, the size, the page's paper label and MediaBox, and the present layers, split by
 * whether a window box selects them. It ends with a note for number 65 and the count of nets.
 */
#include "app/design_info.h"

#include <cstddef>

#include "layers/layer_table.h"
#include "pdf/pdf_document.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

// What LayerNumberOf gives for a group and mask that the layer table does not hold.
constexpr int kUnknownLayerNumber = 65;

// Writes "axis low .. high" with both ends divided by `divisor`; 1 keeps design units, and
// kDesignUnitsPerMm gives mm.
void AppendRange(std::string& out, const char* axis, double low, double high, double divisor) {
  out += axis;
  out += ' ';
  AppendNumber(out, low / divisor);
  out += " .. ";
  AppendNumber(out, high / divisor);
}

// `first` puts a space before the first entry of a line and ", " before each later one, giving
// e.g. "layers: A 1, B 2".
void AppendLayer(std::string& out, const LayerEntry& entry, bool& first) {
  out += first ? " " : ", ";
  first = false;
  out += entry.identifier;
  out += ' ';
  AppendNumber(out, entry.number);
}

}  // namespace

std::string DescribeDesign(const DesignInUse& design, const PageSetup& page) {
  const DesignExtents& e = design.extents;
  std::string out;
  out += "design: ";
  out += design.path.designPath;
  out += "\nextents:";
  AppendRange(out, " X", e.minX, e.maxX, 1);
  out += ',';
  AppendRange(out, " Y", e.minY, e.maxY, 1);
  out += " (design units)\nextents:";
  AppendRange(out, " X", e.minX, e.maxX, kDesignUnitsPerMm);
  out += " mm,";
  AppendRange(out, " Y", e.minY, e.maxY, kDesignUnitsPerMm);
  out += " mm\nsize: ";
  AppendNumber(out, (e.maxX - e.minX) / kDesignUnitsPerMm);
  out += " x ";
  AppendNumber(out, (e.maxY - e.minY) / kDesignUnitsPerMm);
  out += " mm\npaper: ";
  out += page.paperLabel;
  out += ", MediaBox [ 0 0 ";
  out += MediaBoxText(page);
  out += " ]\n";

  // The window marks only the layers that have a box; the other rows are listed apart.
  std::string shown = "layers:";
  std::string hidden = "marked without a box:";
  bool firstShown = true;
  bool firstHidden = true;
  // Walks the table in its own order, so the listing follows the table rather than the design;
  // presence is looked up by each entry's number.
  for (const LayerEntry& entry : LayerTable()) {
    if (!design.presence.IsSet(entry.number)) continue;
    if (IsSelectableLayer(entry.identifier)) {
      AppendLayer(shown, entry, firstShown);
    } else {
      AppendLayer(hidden, entry, firstHidden);
    }
  }
  // firstShown still true means no selectable layer was present.
  if (firstShown) shown += " none";
  out += shown;
  out += '\n';
  if (!firstHidden) {
    out += hidden;
    out += '\n';
  }
  if (design.presence.IsSet(kUnknownLayerNumber)) {
    out += "group and mask not in the layer table: marked (65)\n";
  }

  // The first entry of netColours is left out of the count: 5 entries give 4 nets, and an empty
  // list gives 0 instead of wrapping below zero.
  const std::size_t nets = design.netColours.empty() ? 0 : design.netColours.size() - 1;
  out += "nets: ";
  AppendNumber(out, static_cast<double>(nets));
  out += '\n';
  return out;
}

}  // namespace laytint
