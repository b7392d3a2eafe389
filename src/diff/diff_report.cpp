#include "diff/diff_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "diff/element_canvas.h"
#include "util/cp932.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

// Layer names in the stat lines take at least this many columns, as the layer table's longest
// identifiers (SILK1A, METALUA) with room to spare.
constexpr std::size_t kStatNameColumns = 8;

std::string Count(std::uint64_t value) { return std::to_string(value); }

// A JSON string: quotes, backslashes and control characters escaped; other bytes as they are.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void AppendCounts(std::string& out, const ChangeCounts& counts, bool unchanged) {
  out += "{\"added\": " + Count(counts.added) + ", \"removed\": " + Count(counts.removed) +
         ", \"reassigned\": " + Count(counts.reassigned);
  if (unchanged) out += ", \"unchanged\": " + Count(counts.unchanged);
  out += "}";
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
    labels[net] = named != byName.end() ? Cp932ToUtf8(named->second) : "net " + std::to_string(net);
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
  std::string out =
      "{\"old\": " + JsonString(summary.oldName) + ", \"new\": " + JsonString(summary.newName) +
      ", \"identical\": " + (comparison.Identical() ? "true" : "false") + ", \"offset_mm\": [" +
      OffsetMm(summary.offset.dx) + ", " + OffsetMm(summary.offset.dy) + "], \"layers\": {";
  bool first = true;
  for (std::size_t pass = 0; pass < comparison.passes.size(); ++pass) {
    const ChangeCounts& counts = comparison.passes[pass];
    if (counts.Empty()) continue;
    out += first ? "" : ", ";
    first = false;
    out += JsonString(summary.passNames[pass]) + ": ";
    AppendCounts(out, counts, true);
  }
  out += "}, \"nets\": {";
  std::vector<std::pair<std::string, const ChangeCounts*>> nets;
  for (const auto& [net, counts] : comparison.nets) {
    const auto label = summary.netLabels.find(net);
    nets.emplace_back(label != summary.netLabels.end() ? label->second : std::to_string(net),
                      &counts);
  }
  std::sort(nets.begin(), nets.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  first = true;
  for (const auto& [label, counts] : nets) {
    out += first ? "" : ", ";
    first = false;
    out += JsonString(label) + ": ";
    AppendCounts(out, *counts, false);
  }
  out += "}}\n";
  return out;
}

}  // namespace laytint
