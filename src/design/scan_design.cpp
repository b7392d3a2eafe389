#include "design/scan_design.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "design/line_reader.h"
#include "layers/layer_table.h"
#include "util/number_text.h"

namespace laytint {

namespace {

// Extents before the first record: 10000000 design units are 1 m.
constexpr double kStartMin = 10000000;
constexpr double kStartMax = 0;
// Extents of a design without any line or arc: 190 mm by 140 mm, 10 mm from the origin.
constexpr DesignExtents kEmptyDesignExtents{
    .MinX = 100000, .MaxX = 2000000, .MinY = 100000, .MaxY = 1500000};

// The scan reads fields 5 and 8 to 11; a shorter record is skipped.
constexpr std::size_t kScanFields = 12;
constexpr std::size_t kMaskField = 5;
constexpr std::size_t kFirstPointField = 8;

// Bit 7 of each byte of the result is set where the corresponding byte of `word` is a space,
// and nothing else is set (exact, unlike the usual zero-byte test).
std::uint64_t SpaceBits(std::uint64_t word) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t x = word ^ kSpaces;  // a space becomes a zero byte
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first `kScanFields` fields of a line, split at single spaces without allocating, eight
// bytes at a time. Returns false when the line has fewer.
bool SplitScanFields(std::string_view line, std::array<std::string_view, kScanFields>& fields) {
  const char* const bytes = line.data();
  const std::size_t size = line.size();
  std::size_t field = 0;
  std::size_t start = 0;
  for (std::size_t word = 0; word < size; word += 8) {
    std::uint64_t spaces = 0;
    if (word + 8 <= size) {
      std::uint64_t value;
      std::memcpy(&value, bytes + word, sizeof value);
      if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
      spaces = SpaceBits(value);
    } else {
      for (std::size_t i = word; i < size; ++i) {
        if (bytes[i] == ' ') spaces |= std::uint64_t{0x80} << (8 * (i - word));
      }
    }
    while (spaces != 0) {
      const std::size_t at = word + static_cast<std::size_t>(std::countr_zero(spaces)) / 8;
      spaces &= spaces - 1;
      fields[field] = std::string_view(bytes + start, at - start);
      start = at + 1;
      if (++field == kScanFields) return true;
    }
  }
  if (field + 1 < kScanFields) return false;
  fields[field] = std::string_view(bytes + start, size - start);
  return true;
}

// Coordinates are integers in practice: a field of an optional "-" and at most 15 digits is
// read here exactly; anything else goes to ReadDecimal, which gives the same for these.
double ReadCoordinate(std::string_view field) {
  constexpr std::size_t kExactDigits = 15;
  std::size_t i = !field.empty() && field.front() == '-' ? 1 : 0;
  const std::size_t digits = field.size() - i;
  if (digits == 0 || digits > kExactDigits) return ReadDecimal(field);
  std::int64_t value = 0;
  for (; i < field.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
    if (digit > 9) return ReadDecimal(field);
    value = value * 10 + digit;
  }
  const double magnitude = static_cast<double>(value);
  return field.front() == '-' ? -magnitude : magnitude;  // "-0" reads -0 like ReadDecimal
}

// A fixed-size comparison that the compiler turns into a few loads.
template <std::size_t N>
bool BeginsWith(std::string_view line, const char (&prefix)[N]) {
  return line.size() >= N - 1 && std::memcmp(line.data(), prefix, N - 1) == 0;
}

// The scan takes every line that begins with "LINE" or "ARC", a looser test than the
// plotting pass's prefixes; the six group-1 prefixes make group "1", all others "16".
std::string_view GroupOf(std::string_view line) {
  if (line.front() == 'L') {
    return BeginsWith(line, "LINE 1 ") || BeginsWith(line, "LINE 33") || BeginsWith(line, "LINE 3 ")
               ? "1"
               : "16";
  }
  return BeginsWith(line, "ARC 1 ") || BeginsWith(line, "ARC 33") || BeginsWith(line, "ARC 3 ")
             ? "1"
             : "16";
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

  std::string_view line;
  while (reader.Next(line)) {
    if (++linesSinceYield >= kLinesPerYield) {
      linesSinceYield = 0;
      if (progress) progress(reader.BytesConsumed(), reader.FileSize());
    }
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (BeginsWith(line, "#RATS")) break;
      if (BeginsWith(line, "#DATA")) inData = true;
      continue;
    }
    if (!inData || !(BeginsWith(line, "LINE") || BeginsWith(line, "ARC"))) continue;
    if (!SplitScanFields(line, fields)) continue;

    taken = true;
    result.presence
        .flags[static_cast<std::size_t>(LayerNumberOf(GroupOf(line), fields[kMaskField]))] = true;

    // For an arc, fields 10 and 11 are its centre: an arc counts with its start and centre.
    const double x1 = ReadCoordinate(fields[kFirstPointField]);
    const double y1 = ReadCoordinate(fields[kFirstPointField + 1]);
    const double x2 = ReadCoordinate(fields[kFirstPointField + 2]);
    const double y2 = ReadCoordinate(fields[kFirstPointField + 3]);
    extents.MaxX = std::max(extents.MaxX, std::max(x1, x2));
    extents.MaxY = std::max(extents.MaxY, std::max(y1, y2));
    extents.MinX = std::min(extents.MinX, std::min(x1, x2));
    extents.MinY = std::min(extents.MinY, std::min(y1, y2));
  }

  if (!taken) extents = kEmptyDesignExtents;
  return result;
}

}  // namespace laytint
