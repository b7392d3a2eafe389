// The load-time scan three ways: the file cut into pieces at offsets taken from the input (one
// thread per extra piece), the single read, and a plain record-by-record scan written here
// without any of the fast paths (word-at-a-time splitting, the coordinate shortcut, the layer
// number cache). All three must agree bit for bit: extents, layer flags, the "#NETCFG" offset,
// or the same error.
//
// Input: byte 0: bits 0-2 the number of cuts (0..7), bit 3 look for "#NETCFG"; then two bytes
// (little-endian) per cut, taken modulo the design's size + 1 and sorted; the rest is the design.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/scan_design.h"
#include "layers/layer_table.h"
#include "util/errors.h"
#include "util/number_text.h"

namespace {

using namespace laytint;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "scan_pieces_fuzz: %s\n", what);
  std::abort();
}

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The design's lines with the offsets they begin at: a line ends at CR LF, a lone CR or a lone
// LF; a last line without one is a line too.
std::vector<std::pair<std::uint64_t, std::string_view>> Lines(std::string_view bytes) {
  std::vector<std::pair<std::uint64_t, std::string_view>> lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(begin, bytes.substr(begin, i - begin));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (begin < bytes.size()) lines.emplace_back(begin, bytes.substr(begin));
  return lines;
}

// Field `index` of a line split at every single space, or nothing when the line is shorter.
std::optional<std::string_view> Field(std::string_view line, std::size_t index) {
  std::size_t begin = 0;
  for (std::size_t k = 0; k < index; ++k) {
    const std::size_t space = line.find(' ', begin);
    if (space == std::string_view::npos) return std::nullopt;
    begin = space + 1;
  }
  return line.substr(begin, line.find(' ', begin) - begin);
}

// The scan as its contract reads: from the first "#DATA" line to the first "#RATS" line, every
// line beginning with "LINE" or "ARC" that has fields 0 to 11 marks the layer of its group
// ("LINE 1 ", "LINE 33", "LINE 3 " and the same for "ARC" make group 1, all else 16) and field
// 5, and widens the extents by the points in fields 8, 9 and 10, 11.
DesignScan ReferenceScan(std::string_view bytes, bool findNetSection) {
  DesignScan result;
  DesignExtents e{.minX = 10000000, .maxX = 0, .minY = 10000000, .maxY = 0};
  bool taken = false;
  bool inData = false;
  bool beforeRats = true;
  for (const auto& [offset, line] : Lines(bytes)) {
    if (findNetSection && !result.netSectionOffset && StartsWith(line, "#NETCFG")) {
      result.netSectionOffset = offset;
    }
    if (!beforeRats) continue;
    if (StartsWith(line, "#RATS")) {
      beforeRats = false;
      result.sections.rats = offset;
      continue;
    }
    if (StartsWith(line, "#DATA") && !inData) {
      inData = true;
      result.sections.data = offset;
    }
    if (!inData || !(StartsWith(line, "LINE") || StartsWith(line, "ARC"))) continue;
    if (!Field(line, 11)) continue;
    const std::string_view kind = StartsWith(line, "LINE") ? "LINE" : "ARC";
    const bool groupOne = StartsWith(line, std::string(kind) + " 1 ") ||
                          StartsWith(line, std::string(kind) + " 33") ||
                          StartsWith(line, std::string(kind) + " 3 ");
    const int layer = LayerNumberOf(groupOne ? "1" : "16", *Field(line, 5));
    const double x1 = ReadDecimal(*Field(line, 8));
    const double y1 = ReadDecimal(*Field(line, 9));
    const double x2 = ReadDecimal(*Field(line, 10));
    const double y2 = ReadDecimal(*Field(line, 11));
    taken = true;
    result.scan.presence.flags[static_cast<std::size_t>(layer)] = true;
    // On a tie the value held stays: 0 and -0 are told apart below.
    e.maxX = std::max(e.maxX, std::max(x1, x2));
    e.maxY = std::max(e.maxY, std::max(y1, y2));
    e.minX = std::min(e.minX, std::min(x1, x2));
    e.minY = std::min(e.minY, std::min(y1, y2));
  }
  result.scan.extents =
      taken ? e : DesignExtents{.minX = 100000, .maxX = 2000000, .minY = 100000, .maxY = 1500000};
  if (!findNetSection) result.netSectionOffset.reset();
  return result;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSame(const DesignScan& a, const DesignScan& b, const char* what) {
  const DesignExtents& x = a.scan.extents;
  const DesignExtents& y = b.scan.extents;
  if (!SameBits(x.minX, y.minX) || !SameBits(x.maxX, y.maxX) || !SameBits(x.minY, y.minY) ||
      !SameBits(x.maxY, y.maxY)) {
    std::fprintf(stderr, "extents %.17g %.17g %.17g %.17g vs %.17g %.17g %.17g %.17g\n", x.minX,
                 x.maxX, x.minY, x.maxY, y.minX, y.maxX, y.minY, y.maxY);
    Finding(what);
  }
  if (a.scan.presence.flags != b.scan.presence.flags) Finding(what);
  if (a.netSectionOffset != b.netSectionOffset) Finding(what);
  if (a.sections.data != b.sections.data || a.sections.rats != b.sections.rats) Finding(what);
}

struct Outcome {
  std::optional<DesignScan> scan;
  std::string error;
};

Outcome Run(const DesignSource& source, const std::vector<std::uint64_t>& cuts, bool findNet) {
  Outcome outcome;
  try {
    outcome.scan = scan_pieces::ScanInPieces(source, cuts, findNet, {});
  } catch (const LaytintError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t cutCount = data[0] & 7;
  const bool findNet = (data[0] & 8) != 0;
  const std::size_t designAt = 1 + 2 * cutCount;
  if (size < designAt) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + designAt, size - designAt);
  std::vector<std::uint64_t> cuts;
  for (std::size_t i = 0; i < cutCount; ++i) {
    const unsigned value = data[1 + 2 * i] | unsigned{data[2 + 2 * i]} << 8;
    cuts.push_back(value % (bytes.size() + 1));
  }
  std::sort(cuts.begin(), cuts.end());

  const DesignSource source =
      DesignSource::InMemory("fuzz.ORV", std::make_shared<const std::string>(bytes));
  const Outcome single = Run(source, {}, findNet);
  const Outcome pieces = Run(source, cuts, findNet);
  if (single.error != pieces.error) {
    std::fprintf(stderr, "single: %s\npieces: %s\n", single.error.c_str(), pieces.error.c_str());
    Finding("the pieces fail otherwise than the single read");
  }
  if (!single.scan) return 0;
  ExpectSame(*single.scan, *pieces.scan, "the pieces scan otherwise than the single read");
  // No line of an input this small is too long: the plain scan applies.
  ExpectSame(ReferenceScan(bytes, findNet), *single.scan, "the scan differs from the plain scan");
  return 0;
}
