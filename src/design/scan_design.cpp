#include "design/scan_design.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>

#include "design/line_reader.h"
#include "design/record_fields.h"
#include "layers/layer_table.h"
#include "util/byte_scan.h"
#include "util/errors.h"
#include "util/number_text.h"
#include "util/ranges_in_order.h"

namespace laytint {

namespace {

// Extents before the first record: 10000000 design units are 1 m.
constexpr double kStartMin = 10000000;
constexpr double kStartMax = 0;
// Extents of a design without any line or arc: 190 mm by 140 mm, 10 mm from the origin.
constexpr DesignExtents kEmptyDesignExtents{
    .minX = 100000, .maxX = 2000000, .minY = 100000, .maxY = 1500000};

// The scan reads fields 5 and 8 to 11; a shorter record is skipped.
constexpr std::size_t kScanFields = 12;
constexpr std::size_t kMaskField = 5;
constexpr std::size_t kFirstPointField = 8;
// "ARC" and eleven spaces: no line shorter than this has the fields the scan reads.
constexpr std::size_t kShortestRecord = 3 + (kScanFields - 1);

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// ---- reading one record -------------------------------------------------------------------

std::uint64_t Load8(const char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The first bytes of `text` as a little-endian word, for comparing prefixes in one step.
template <std::size_t N>
constexpr std::uint64_t Word(const char (&text)[N]) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return word;
}

// A fixed-size comparison that the compiler turns into a few loads.
template <std::size_t N>
bool BeginsWith(std::string_view line, const char (&prefix)[N]) {
  return line.size() >= N - 1 && std::memcmp(line.data(), prefix, N - 1) == 0;
}

// A coordinate field [begin, end) of `line`, read as ReadDecimal reads it. Coordinates are
// integers of a few digits in practice, read in one word; the eight bytes before `end` must lie
// in the line, as they do for field 8 on.
[[gnu::always_inline]] inline double ReadCoordinate(const char* line, std::size_t begin,
                                                    std::size_t end) {
  double value;
  if (ReadPlainIntegerBefore(line + end, end - begin, value)) return value;
  return ReadDecimalGeneral(std::string_view(line + begin, end - begin));
}

// Extents and layer marks of a run of records.
struct Marks {
  DesignExtents extents{.minX = kStartMin, .maxX = kStartMax, .minY = kStartMin, .maxY = kStartMax};
  LayerPresence presence;
  bool taken = false;

  // For an arc, fields 10 and 11 are its centre: an arc counts with its start and centre.
  void Take(int layerNumber, double x1, double y1, double x2, double y2) {
    taken = true;
    presence.flags[static_cast<std::size_t>(layerNumber)] = true;
    extents.maxX = std::max(extents.maxX, std::max(x1, x2));
    extents.maxY = std::max(extents.maxY, std::max(y1, y2));
    extents.minX = std::min(extents.minX, std::min(x1, x2));
    extents.minY = std::min(extents.minY, std::min(y1, y2));
  }

  // The marks of the records that follow these. std::min and std::max keep their first
  // argument on a tie, as the record-by-record updates do: 0 and -0 come out as in one run.
  void Append(const Marks& later) {
    extents.maxX = std::max(extents.maxX, later.extents.maxX);
    extents.maxY = std::max(extents.maxY, later.extents.maxY);
    extents.minX = std::min(extents.minX, later.extents.minX);
    extents.minY = std::min(extents.minY, later.extents.minY);
    for (std::size_t i = 0; i < presence.flags.size(); ++i) {
      presence.flags[i] = presence.flags[i] || later.presence.flags[i];
    }
    taken = taken || later.taken;
  }
};

// Layer numbers by group and mask text. A design uses few of them, so each is looked up in
// the layer table once and remembered here.
class LayerNumbers {
 public:
  // `maskEnd`: the mask's end in a line that holds at least eight bytes before it.
  int Of(bool groupOne, const char* maskEnd, std::size_t maskSize) {
    const std::string_view group = groupOne ? "1" : "16";
    if (!kLittleEndian || maskSize - 1 >= 8)
      return LayerNumberOf(group, std::string_view(maskEnd - maskSize, maskSize));
    const std::uint64_t text = Load8(maskEnd - 8) >> (8 * (8 - maskSize));
    const std::uint32_t shape =
        static_cast<std::uint32_t>(maskSize) | (groupOne ? 0x10u : 0u) | 0x100u;
    Entry& entry = entries_[((text * 0x9E3779B97F4A7C15) >> 58) ^ (groupOne ? 1u : 0u)];
    if (entry.text != text || entry.shape != shape) {
      entry = {text, shape, LayerNumberOf(group, std::string_view(maskEnd - maskSize, maskSize))};
    }
    return entry.number;
  }

 private:
  struct Entry {
    std::uint64_t text = 0;
    std::uint32_t shape = 0;  // size, group, and a bit that marks the entry used
    int number = 0;
  };
  std::array<Entry, 64> entries_{};
};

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

// A record split the general way: a line longer than one examined word.
void TakeLongRecord(std::string_view line, Marks& marks) {
  std::array<std::string_view, kScanFields> fields;
  if (SplitLeadingFields(line, fields) < kScanFields) return;
  marks.Take(LayerNumberOf(GroupOf(line), fields[kMaskField]),
             ReadDecimal(fields[kFirstPointField]), ReadDecimal(fields[kFirstPointField + 1]),
             ReadDecimal(fields[kFirstPointField + 2]), ReadDecimal(fields[kFirstPointField + 3]));
}

// One line of the data section; `line` comes from a LineReader, so its first
// LineReader::kReadableBytes bytes can be read whatever its length.
void TakeRecord(std::string_view line, Marks& marks, LayerNumbers& layers) {
  if (line.size() < kShortestRecord) return;
  const char* const bytes = line.data();
  if constexpr (!kLittleEndian) {
    if (BeginsWith(line, "LINE") || BeginsWith(line, "ARC")) TakeLongRecord(line, marks);
    return;
  }
  const std::uint64_t head = Load8(bytes);
  bool groupOne = false;
  if ((head & 0xFFFFFFFF) == Word("LINE")) {
    const std::uint64_t group = (head >> 32) & 0xFFFFFF;
    groupOne = group == Word(" 1 ") || group == Word(" 33") || group == Word(" 3 ");
  } else if ((head & 0xFFFFFF) == Word("ARC")) {
    const std::uint64_t group = (head >> 24) & 0xFFFFFF;
    groupOne = group == Word(" 1 ") || group == Word(" 33") || group == Word(" 3 ");
  } else {
    return;
  }
  constexpr std::size_t kWordBytes = LineReader::kReadableBytes;
  static_assert(kWordBytes == kScanBlockBytes);
  const std::size_t size = line.size();
  std::uint64_t spaces = SpaceBits64(bytes);
  if (size < kWordBytes) spaces &= (std::uint64_t{1} << size) - 1;
  // Field k lies between space k and space k + 1 (counted from 1); the last field the scan
  // reads may end at the line's end. A space not in the word reads as 64.
  std::array<std::size_t, kScanFields + 1> space{};
#pragma GCC unroll 16
  for (std::size_t k = 1; k <= kScanFields; ++k) {
    space[k] = static_cast<std::size_t>(std::countr_zero(spaces));
    spaces &= spaces - 1;
  }
  if (space[kScanFields] == kWordBytes) {
    if (size > kWordBytes) {
      TakeLongRecord(line, marks);
      return;
    }
    if (space[kScanFields - 1] == kWordBytes) return;  // a short record
    space[kScanFields] = size;
  }

  const std::size_t p = kFirstPointField;
  marks.Take(layers.Of(groupOne, bytes + space[kMaskField + 1],
                       space[kMaskField + 1] - space[kMaskField] - 1),
             ReadCoordinate(bytes, space[p] + 1, space[p + 1]),
             ReadCoordinate(bytes, space[p + 1] + 1, space[p + 2]),
             ReadCoordinate(bytes, space[p + 2] + 1, space[p + 3]),
             ReadCoordinate(bytes, space[p + 3] + 1, space[p + 4]));
}

// ---- pieces of the file -------------------------------------------------------------------

// What one piece of the file yields. A piece does not know what the pieces before it hold:
// it keeps the records before its first "#DATA" line apart, to count them only when the file
// was already in its data section there.
struct Piece {
  Marks beforeData;
  Marks inData;
  bool sawData = false;  // a "#DATA" line before any "#RATS"
  bool sawRats = false;
  SectionOffsets sections;  // the first of each line in this piece
  std::optional<std::uint64_t> netSection;
  bool finished = false;  // read to its end, or as far as it had to
  std::uint64_t lines = 0;  // lines read
  std::exception_ptr failure;
};

void ScanPiece(LineReader& reader, std::size_t index, bool findNetSection, RangesInOrder& pieces,
               Piece& out) {
  // In the first piece nothing counts before "#DATA".
  Marks* marks = index == 0 ? nullptr : &out.beforeData;
  LayerNumbers layers;
  int linesSinceYield = 0;
  std::string_view line;
  while (reader.Next(line)) {
    if (++linesSinceYield >= kLinesPerYield) {
      linesSinceYield = 0;
      pieces.Report(index, reader.BytesConsumed());
    }
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (BeginsWith(line, "#RATS")) {
        out.sawRats = true;
        out.sections.rats = reader.LineOffset();
        break;
      }
      if (BeginsWith(line, "#DATA")) {
        if (!out.sawData) out.sections.data = reader.LineOffset();
        out.sawData = true;
        marks = &out.inData;
      } else if (findNetSection && !out.netSection && BeginsWith(line, "#NETCFG")) {
        out.netSection = reader.LineOffset();
      }
      continue;
    }
    if (marks != nullptr) TakeRecord(line, *marks, layers);
  }
  // Past "#RATS" only the net configuration is looked for.
  if (out.sawRats && findNetSection && !out.netSection) {
    while (reader.Next(line)) {
      if (++linesSinceYield >= kLinesPerYield) {
        linesSinceYield = 0;
        pieces.Report(index, reader.BytesConsumed());
      }
      if (!line.empty() && line.front() == '#' && BeginsWith(line, "#NETCFG")) {
        out.netSection = reader.LineOffset();
        break;
      }
    }
  }
  // With "#RATS" (and the section) found, what follows this piece cannot change the result.
  if (out.sawRats && (!findNetSection || out.netSection)) pieces.StopAfter(index);
  out.lines = reader.LineNumber();
  out.finished = true;
}

// The pieces joined in file order, as one read from the top would have found them.
DesignScan JoinPieces(const std::vector<Piece>& parts, bool findNetSection) {
  Marks marks;
  bool inData = false;
  bool stopped = false;  // "#RATS" seen
  DesignScan result;
  std::uint64_t linesBefore = 0;  // lines of the pieces before, all read to their ends
  for (const Piece& part : parts) {
    if (part.failure) {
      try {
        std::rethrow_exception(part.failure);
      } catch (const LaytintError& error) {
        // A piece counts its lines from its own start; the message counts from the file's.
        if (error.Line() != 0 && linesBefore != 0) {
          throw LineTooLongError(error.Path(), linesBefore + error.Line(), LineReader::kMaxLineBytes);
        }
        throw;
      }
    }
    linesBefore += part.lines;
    if (!stopped) {
      if (inData) marks.Append(part.beforeData);
      marks.Append(part.inData);
      inData = inData || part.sawData;
      stopped = part.sawRats;
      if (!result.sections.data) result.sections.data = part.sections.data;
      result.sections.rats = part.sections.rats;
    }
    if (!result.netSectionOffset) result.netSectionOffset = part.netSection;
    if (stopped && (!findNetSection || result.netSectionOffset)) break;
  }
  result.scan.extents = marks.taken ? marks.extents : kEmptyDesignExtents;
  result.scan.presence = marks.presence;
  return result;
}

std::uint64_t SizeOrZero(const DesignSource& source) {
  const std::optional<FileStamp> stamp = StampOf(source);
  return stamp ? stamp->size : 0;
}

}  // namespace

namespace scan_pieces {

std::vector<std::uint64_t> DefaultCuts(std::uint64_t fileSize) {
  if (fileSize < kParallelMinBytes || std::thread::hardware_concurrency() < 2) return {};
  return {fileSize / 2};
}

DesignScan ScanInPieces(const DesignSource& anySource, const std::vector<std::uint64_t>& cuts,
                        bool findNetSection, const ProgressFn& progress) {
  const std::size_t count = cuts.size() + 1;
  // Opened once, here, so that a file that cannot be opened fails on the calling thread and
  // every piece reads the one file.
  const DesignSource source = anySource.Opened();
  std::vector<std::unique_ptr<LineReader>> readers;
  for (std::size_t i = 0; i < count; ++i) {
    readers.push_back(std::make_unique<LineReader>(
        source, i == 0 ? 0 : cuts[i - 1],
        i + 1 < count ? cuts[i] : std::numeric_limits<std::uint64_t>::max()));
  }
  RangesInOrder pieces(count, progress, readers.front()->FileSize());
  std::vector<Piece> parts(count);
  const std::vector<std::exception_ptr> failures = pieces.Run([&](std::size_t index) {
    ScanPiece(*readers[index], index, findNetSection, pieces, parts[index]);
  });
  for (std::size_t i = 0; i < count; ++i) parts[i].failure = failures[i];
  DesignScan scan = JoinPieces(parts, findNetSection);
  // The pieces read one version of the file, or the scan fails.
  source.CheckUnchanged();
  return scan;
}

}  // namespace scan_pieces

ScanResult ScanDesign(const DesignSource& source, const ProgressFn& progress) {
  const DesignSource opened = source.Opened();
  return scan_pieces::ScanInPieces(opened, scan_pieces::DefaultCuts(SizeOrZero(opened)), false,
                                   progress)
      .scan;
}

DesignScan ScanDesignForLoad(const DesignSource& source, const ProgressFn& progress) {
  const DesignSource opened = source.Opened();
  return scan_pieces::ScanInPieces(opened, scan_pieces::DefaultCuts(SizeOrZero(opened)), true,
                                   progress);
}

}  // namespace laytint
