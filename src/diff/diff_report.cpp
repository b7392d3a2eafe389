/*
 * Turns a comparison's DiffSummary into the text report and the JSON report. NetLabels builds the
 * net-to-label map that Label, ClusterNets, TouchedNets and DiffJson read; a net missing from it
 * prints as "net <id>". DiffStatText writes counts per changed layer, totals, renames and the nets
 * touched, and ChangeLines optionally appends an aligned row per cluster. Columns and Fitted count
 * one column per UTF-8 sequence to keep those rows aligned. The summary's `comparison` pointer is
 * dereferenced by DiffStatText, DiffJson and TouchedNets, so it must be set before they are
 * called.
 */
#include "diff/diff_report.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include "diff/element_canvas.h"
#include "util/cp932.h"
#include "util/json_writer.h"
#include "util/number_text.h"
#include "util/units.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// Layer names in the stat lines take at least this many columns, as the layer table's longest
// identifiers (SILK1A, METALUA) with room to spare.
constexpr std::size_t kStatNameColumns = 8;
// The nets touched on the text's line, at most: the rest are counted.
constexpr std::size_t kTextNets = 20;
// A cluster's nets in the list take at most this many columns (the rest cut, "…").
constexpr std::size_t kListNetColumns = 40;
constexpr std::string_view kArrow = " \u2192 ";
constexpr std::string_view kEllipsis = "\u2026";

std::string Count(std::uint64_t value) { return std::to_string(value); }

// The columns `text` (UTF-8) takes: a column a character.
std::size_t Columns(std::string_view text) {
  // Each NextUtf8Sequence step counts as one column whatever its bytes, so "GND → VCC" takes 9
  // columns although the arrow is three bytes.
  std::size_t columns = 0;
  while (!text.empty()) {
    text.remove_prefix(NextUtf8Sequence(text).length);
    ++columns;
  }
  return columns;
}

// `text` made `columns` wide: cut (with "…") or padded with spaces.
std::string Fitted(std::string_view text, std::size_t columns) {
  std::string out;
  std::size_t used = 0;
  const std::size_t total = Columns(text);
  // If the whole text fits, every character is copied; otherwise copying stops one column short to
  // leave room for the ellipsis. For example, "ABCDEFGH" fitted to 5 copies "ABCD" and adds "…" (5
  // columns, no padding), while "AB" fitted to 5 gets three trailing spaces.
  while (!text.empty() && (total <= columns ? true : used + 1 < columns)) {
    const std::size_t length = NextUtf8Sequence(text).length;
    out += text.substr(0, length);
    text.remove_prefix(length);
    ++used;
  }
  if (!text.empty()) {
    out += kEllipsis;
    ++used;
  }
  return out + std::string(columns > used ? columns - used : 0, ' ');
}

// Millimetres with two decimals, without locale: "-3.20".
std::string Mm(std::int64_t designUnits) {
  char text[48];
  const auto result = std::to_chars(std::begin(text), std::end(text),
                                    static_cast<double>(designUnits) / kDesignUnitsPerMm,
                                    std::chars_format::fixed, 2);
  std::string out(text, result.ptr);
  // A small negative value rounds to "-0.00" (e.g. -0.001 mm), which is printed as "0.00" so a
  // zero box edge never shows a sign.
  return out == "-0.00" ? "0.00" : out;
}

std::string Label(const DiffSummary& summary, std::uint64_t net) {
  const auto label = summary.netLabels.find(net);
  return label != summary.netLabels.end() ? label->second : "net " + std::to_string(net);
}

// Unchanged elements are left out: added 3, removed 1, reassigned 0 gives "+3 -1 ~0".
std::string CountsText(const ChangeCounts& counts) {
  std::string out = "+";
  out += Count(counts.added);
  out += " -";
  out += Count(counts.removed);
  out += " ~";
  out += Count(counts.reassigned);
  return out;
}

// `unchanged` is true for the per-layer objects and false for the per-net ones, so only layers
// report the unchanged count.
void WriteCounts(JsonWriter& json, const ChangeCounts& counts, bool unchanged) {
  json.BeginObject();
  json.Key("added");
  json.Count(counts.added);
  json.Key("removed");
  json.Count(counts.removed);
  json.Key("reassigned");
  json.Count(counts.reassigned);
  if (unchanged) {
    json.Key("unchanged");
    json.Count(counts.unchanged);
  }
  json.EndObject();
}

// Labels are sorted before joining so the text does not depend on the order of the net ids; no
// nets gives an empty string, which callers turn into "-".
std::string JoinedLabels(const DiffSummary& summary, const std::vector<std::uint64_t>& nets) {
  std::vector<std::string> labels;
  for (const std::uint64_t net : nets) labels.push_back(Label(summary, net));
  std::sort(labels.begin(), labels.end());
  std::string out;
  for (const std::string& label : labels) out += (out.empty() ? "" : ", ") + label;
  return out;
}

}  // namespace

// Unlike Mm, this goes through FormatNumber rather than a fixed two decimals.
std::string OffsetMm(std::int64_t designUnits) {
  return FormatNumber(static_cast<double>(designUnits) / kDesignUnitsPerMm);
}

// A net id that equals a name's TextHash with kNamedNetBit set takes that name, decoded from CP932
// to UTF-8. Empty names are skipped, and because emplace keeps the first entry, the old design's
// name wins when both designs give the same key. Only nets present in comparison.nets get a label.
std::map<std::uint64_t, std::string> NetLabels(const ElementComparison& comparison,
                                               const NetNames& oldNames, const NetNames& newNames) {
  std::map<std::uint64_t, std::string> byName;
  for (const NetNames* names : {&oldNames, &newNames}) {
    for (const std::string& name : *names) {
      if (!name.empty()) byName.emplace(TextHash(name) | kNamedNetBit, name);
    }
  }
  std::map<std::uint64_t, std::string> labels;
  for (const auto& [net, counts] : comparison.nets) {
    const auto named = byName.find(net);
    labels[net] = named != byName.end() ? DecodeCp932(named->second) : "net " + std::to_string(net);
  }
  return labels;
}

// A reassigned cluster shows "old → new", with "-" for an empty side; a removed cluster lists its
// old nets and any other class its new nets.
std::string ClusterNets(const DiffSummary& summary, const ChangeCluster& cluster) {
  const std::string from = JoinedLabels(summary, cluster.oldNets);
  const std::string to = JoinedLabels(summary, cluster.newNets);
  if (cluster.elementClass == ElementClass::Reassigned) {
    return (from.empty() ? "-" : from) + std::string(kArrow) + (to.empty() ? "-" : to);
  }
  const std::string& nets = cluster.elementClass == ElementClass::Removed ? from : to;
  return nets.empty() ? "-" : nets;
}

std::string ClusterBox(const ChangeCluster& cluster) {
  return "x " + Mm(cluster.box.x0) + ".." + Mm(cluster.box.x1) + " mm, y " + Mm(cluster.box.y0) +
         ".." + Mm(cluster.box.y1) + " mm";
}

// Nets are ordered by added + removed + reassigned, most first, with ties broken by label;
// unchanged counts play no part in the order.
std::vector<std::pair<std::string, ChangeCounts>> TouchedNets(const DiffSummary& summary) {
  std::vector<std::pair<std::string, ChangeCounts>> nets;
  for (const auto& [net, counts] : summary.comparison->nets) {
    nets.emplace_back(Label(summary, net), counts);
  }
  const auto changes = [](const ChangeCounts& counts) {
    return counts.added + counts.removed + counts.reassigned;
  };
  std::stable_sort(nets.begin(), nets.end(), [&](const auto& a, const auto& b) {
    return changes(a.second) != changes(b.second) ? changes(a.second) > changes(b.second)
                                                  : a.first < b.first;
  });
  return nets;
}

// The first loop sizes each column across all clusters; the second writes the rows. The number
// column is as wide as the cluster count's digits (12 clusters gives 2), and numbers and element
// counts are right-aligned.
std::string ChangeLines(const DiffSummary& summary) {
  const std::span<const ChangeCluster> changes = summary.changes;
  const std::size_t numberColumns = std::to_string(changes.size()).size();
  std::size_t layerColumns = 0;
  std::size_t countColumns = 0;
  std::size_t classColumns = 0;
  std::size_t netColumns = 0;
  std::vector<std::string> nets;
  for (const ChangeCluster& cluster : changes) {
    layerColumns = std::max(layerColumns, Columns(summary.passNames[cluster.pass]));
    classColumns = std::max(classColumns, Columns(ElementClassName(cluster.elementClass)));
    countColumns = std::max(countColumns, Count(cluster.elements).size());
    nets.push_back(ClusterNets(summary, cluster));
    // The net column is capped at kListNetColumns, so longer net lists are cut by Fitted with an
    // ellipsis.
    netColumns = std::min(kListNetColumns, std::max(netColumns, Columns(nets.back())));
  }
  std::string out;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const ChangeCluster& cluster = changes[i];
    const std::string number = Count(i + 1);
    const std::string count = Count(cluster.elements);
    out += "  " + std::string(numberColumns - number.size(), ' ') + number + "  " +
           Fitted(summary.passNames[cluster.pass], layerColumns) + "  " +
           Fitted(ElementClassName(cluster.elementClass), classColumns) + "  " +
           std::string(countColumns - count.size(), ' ') + count + "  " +
           Fitted(nets[i], netColumns) + "  " + ClusterBox(cluster) + "\n";
  }
  return out;
}

std::string DiffStatText(const DiffSummary& summary, bool list) {
  const ElementComparison& comparison = *summary.comparison;
  // The name column is at least kStatNameColumns wide, widened to the longest changed layer's
  // name; the width is counted in bytes here, not in UTF-8 columns.
  std::size_t columns = kStatNameColumns;
  for (std::size_t pass = 0; pass < comparison.passes.size(); ++pass) {
    if (comparison.passes[pass].Changed())
      columns = std::max(columns, summary.passNames[pass].size());
  }
  std::string out;
  ChangeCounts total;
  std::size_t changed = 0;
  for (std::size_t pass = 0; pass < comparison.passes.size(); ++pass) {
    const ChangeCounts& counts = comparison.passes[pass];
    if (!counts.Changed()) continue;
    ++changed;
    total.added += counts.added;
    total.removed += counts.removed;
    total.reassigned += counts.reassigned;
    const std::string& name = summary.passNames[pass];
    // Padding to columns + 1 leaves at least one space: with 8 columns, "TOP" is followed by six
    // spaces, then "+3 -1 ~0".
    out += name + std::string(columns + 1 - name.size(), ' ') + CountsText(counts) + "\n";
  }
  // Only layers whose counts report Changed() are counted and totalled here, and unchanged
  // elements are not summed.
  out += std::to_string(changed) + (changed == 1 ? " layer" : " layers") + " changed, " +
         Count(total.added) + " added, " + Count(total.removed) + " removed, " +
         Count(total.reassigned) + " reassigned\n";
  for (const NetRename& rename : summary.renames) {
    out += "renamed " + rename.oldName + std::string(kArrow) + rename.newName + ", " +
           Count(rename.elements) + (rename.elements == 1 ? " element\n" : " elements\n");
  }
  const std::vector<std::pair<std::string, ChangeCounts>> nets = TouchedNets(summary);
  if (!nets.empty()) {
    out += "nets touched:";
    // At most kTextNets nets are named; for 25 nets the line ends ", 5 more".
    for (std::size_t i = 0; i < nets.size() && i < kTextNets; ++i) {
      out += (i == 0 ? " " : ", ") + nets[i].first + " " + CountsText(nets[i].second);
    }
    if (nets.size() > kTextNets) out += ", " + Count(nets.size() - kTextNets) + " more";
    out += "\n";
  }
  if (list) out += ChangeLines(summary);
  return out;
}

std::string DiffJson(const DiffSummary& summary) {
  const ElementComparison& comparison = *summary.comparison;
  std::string out;
  JsonWriter json(out, JsonSpacing::Spaced);
  json.BeginObject();
  json.Key("old");
  json.FileName(summary.oldName);
  json.Key("new");
  json.FileName(summary.newName);
  json.Key("identical");
  json.Bool(summary.Identical());
  json.Key("offset_mm");
  json.BeginArray();
  json.Number(static_cast<double>(summary.offset.dx) / kDesignUnitsPerMm);
  json.Number(static_cast<double>(summary.offset.dy) / kDesignUnitsPerMm);
  json.EndArray();
  json.Key("layers");
  json.BeginObject();
  // Layers are skipped only when their counts are Empty(), so a layer with unchanged elements
  // alone still appears here, unlike in the stat text.
  for (std::size_t pass = 0; pass < comparison.passes.size(); ++pass) {
    const ChangeCounts& counts = comparison.passes[pass];
    if (counts.Empty()) continue;
    json.Key(summary.passNames[pass]);
    WriteCounts(json, counts, true);
  }
  json.EndObject();
  json.Key("nets");
  json.BeginObject();
  std::vector<std::pair<std::string, const ChangeCounts*>> nets;
  for (const auto& [net, counts] : comparison.nets) nets.emplace_back(Label(summary, net), &counts);
  // Nets are keyed by label in label order, so the object's order does not depend on net ids.
  std::sort(nets.begin(), nets.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [label, counts] : nets) {
    json.Key(label);
    WriteCounts(json, *counts, false);
  }
  json.EndObject();
  json.Key("renamed");
  json.BeginArray();
  for (const NetRename& rename : summary.renames) {
    json.BeginObject();
    json.Key("old");
    json.String(rename.oldName);
    json.Key("new");
    json.String(rename.newName);
    json.Key("elements");
    json.Count(rename.elements);
    json.EndObject();
  }
  json.EndArray();
  json.Key("changes");
  json.BeginArray();
  for (const ChangeCluster& cluster : summary.changes) {
    json.BeginObject();
    json.Key("layer");
    json.String(summary.passNames[cluster.pass]);
    json.Key("class");
    json.String(ElementClassName(cluster.elementClass));
    json.Key("nets");
    json.BeginArray();
    // The old and new nets are merged, turned into labels, sorted and deduplicated, so a net on
    // both sides is listed once.
    std::vector<std::uint64_t> all = cluster.oldNets;
    all.insert(all.end(), cluster.newNets.begin(), cluster.newNets.end());
    std::vector<std::string> labels;
    for (const std::uint64_t net : all) labels.push_back(Label(summary, net));
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    for (const std::string& label : labels) json.String(label);
    json.EndArray();
    json.Key("elements");
    json.Count(cluster.elements);
    json.Key("bbox_mm");
    json.BeginArray();
    // The box is written as x0, y0, x1, y1 in millimetres, unlike the text's x range followed by
    // its y range.
    for (const std::int64_t at : {cluster.box.x0, cluster.box.y0, cluster.box.x1, cluster.box.y1}) {
      json.Number(static_cast<double>(at) / kDesignUnitsPerMm);
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  // The document ends with a newline after the closing brace.
  out += '\n';
  return out;
}

}  // namespace laytint
