#include "diff/diff_report.h"

#include <algorithm>
#include <vector>

#include "diff/element_canvas.h"
#include "util/cp932.h"
#include "util/json_writer.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

// Layer names in the stat lines take at least this many columns, as the layer table's longest
// identifiers (SILK1A, METALUA) with room to spare.
constexpr std::size_t kStatNameColumns = 8;

std::string Count(std::uint64_t value) { return std::to_string(value); }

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

}  // namespace

std::string OffsetMm(std::int64_t designUnits) {
  return FormatNumber(static_cast<double>(designUnits) / kDesignUnitsPerMm);
}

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

std::string DiffStatText(const DiffSummary& summary) {
  const ElementComparison& comparison = *summary.comparison;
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
    out += name + std::string(columns + 1 - name.size(), ' ') + "+" + Count(counts.added) + " -" +
           Count(counts.removed) + " ~" + Count(counts.reassigned) + "\n";
  }
  out += std::to_string(changed) + (changed == 1 ? " layer" : " layers") + " changed, " +
         Count(total.added) + " added, " + Count(total.removed) + " removed, " +
         Count(total.reassigned) + " reassigned\n";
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
  json.Bool(comparison.Identical());
  json.Key("offset_mm");
  json.BeginArray();
  json.Number(static_cast<double>(summary.offset.dx) / kDesignUnitsPerMm);
  json.Number(static_cast<double>(summary.offset.dy) / kDesignUnitsPerMm);
  json.EndArray();
  json.Key("layers");
  json.BeginObject();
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
  for (const auto& [net, counts] : comparison.nets) {
    const auto label = summary.netLabels.find(net);
    nets.emplace_back(label != summary.netLabels.end() ? label->second : std::to_string(net),
                      &counts);
  }
  std::sort(nets.begin(), nets.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [label, counts] : nets) {
    json.Key(label);
    WriteCounts(json, *counts, false);
  }
  json.EndObject();
  json.EndObject();
  out += '\n';
  return out;
}

}  // namespace laytint
