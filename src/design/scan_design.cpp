#include "design/scan_design.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "design/design_record.h"
#include "design/line_reader.h"
#include "layers/layer_table.h"
#include "util/number_text.h"

namespace laytint {

namespace {

// Extents before the first record: 10000000 design units are 1 m.
constexpr double kStartMin = 10000000;
constexpr double kStartMax = 0;
// Extents of a design without any line or arc: 190 mm by 140 mm, 10 mm from the origin.
constexpr DesignExtents kEmptyDesignExtents{.MinX = 100000, .MaxX = 2000000, .MinY = 100000, .MaxY = 1500000};

// The scan reads fields 5 and 8 to 11; a shorter record is skipped.
constexpr std::size_t kScanFields = 12;
constexpr std::size_t kMaskField = 5;
constexpr std::size_t kFirstPointField = 8;

constexpr std::array<std::string_view, 6> kGroupOnePrefixes{"LINE 1 ", "LINE 33", "LINE 3 ",
                                                            "ARC 1 ",  "ARC 33",  "ARC 3 "};

// The first `kScanFields` fields of a line, split at single spaces without allocating.
// Returns false when the line has fewer.
bool SplitScanFields(std::string_view line, std::array<std::string_view, kScanFields>& fields) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t i = 0; i < kScanFields; ++i) {
    const auto* space = static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
    if (space == nullptr) {
      fields[i] = std::string_view(p, static_cast<std::size_t>(end - p));
      return i + 1 == kScanFields;
    }
    fields[i] = std::string_view(p, static_cast<std::size_t>(space - p));
    p = space + 1;
  }
  return true;
}

std::string_view GroupOf(std::string_view line) {
  for (const std::string_view prefix : kGroupOnePrefixes) {
    if (StartsWith(line, prefix)) return "1";
  }
  return "16";
}

}  // namespace

ScanResult ScanDesign(const std::string& path, const ProgressFn& progress) {
  LineReader reader(path);
  ScanResult result;
  DesignExtents& extents = result.extents;
  extents = {.MinX = kStartMin, .MaxX = kStartMax, .MinY = kStartMin, .MaxY = kStartMax};
  bool taken = false;
  bool inData = false;
  int linesSinceYield = 0;
  std::array<std::string_view, kScanFields> fields;
  std::string groupCommaMask;

  std::string_view line;
  while (reader.Next(line)) {
    if (++linesSinceYield >= kLinesPerYield) {
      linesSinceYield = 0;
      if (progress) progress(reader.BytesConsumed(), reader.FileSize());
    }
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (StartsWith(line, "#RATS")) break;
      if (StartsWith(line, "#DATA")) inData = true;
      continue;
    }
    // The scan takes every line that begins with "LINE" or "ARC", a looser test than the
    // plotting pass's prefixes.
    if (!inData || !(StartsWith(line, "LINE") || StartsWith(line, "ARC"))) continue;
    if (!SplitScanFields(line, fields)) continue;

    taken = true;
    groupCommaMask.assign(GroupOf(line));
    groupCommaMask += ',';
    groupCommaMask += fields[kMaskField];
    result.presence.flags[static_cast<std::size_t>(LayerNumberOf(groupCommaMask))] = true;

    // For an arc, fields 10 and 11 are its centre: an arc counts with its start and centre.
    const double x1 = ReadDecimal(fields[kFirstPointField]);
    const double y1 = ReadDecimal(fields[kFirstPointField + 1]);
    const double x2 = ReadDecimal(fields[kFirstPointField + 2]);
    const double y2 = ReadDecimal(fields[kFirstPointField + 3]);
    extents.MaxX = std::max(extents.MaxX, std::max(x1, x2));
    extents.MaxY = std::max(extents.MaxY, std::max(y1, y2));
    extents.MinX = std::min(extents.MinX, std::min(x1, x2));
    extents.MinY = std::min(extents.MinY, std::min(y1, y2));
  }

  if (!taken) extents = kEmptyDesignExtents;
  return result;
}

}  // namespace laytint
