#include "html/viewer_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

#include "design/line_reader.h"
#include "design/record_fields.h"
#include "util/number_text.h"

namespace laytint {

namespace {

// Places are written in steps of a hundredth of a millimetre, as the viewer tells them: a
// design unit's precision would take a fifth more of the page (the 20 MB benchmark design's
// lands and arcs: 0.6 MB against 0.5 MB), for nothing a reader sees. The drawing keeps the exact
// ends and widths.
constexpr double kPlaceStep = 100;
// PAD and VIA records: the centre (5, 6), the top land (8, 9), the bottom land
// (10, 11), the drill (18), the shapes (21: bit 0 the top land rectangular, bit 4 the bottom's).
constexpr std::size_t kLandFields = 22;
constexpr std::size_t kLandX = 5, kLandY = 6, kTopWidth = 8, kTopHeight = 9, kBottomWidth = 10,
                      kBottomHeight = 11, kLandDrill = 18, kLandFlags = 21;
constexpr unsigned kTopRectangleBit = 1u << 0, kBottomRectangleBit = 1u << 4;
// ARC records: the width (6), start (8, 9), centre (10, 11) and end (12, 13).
constexpr std::size_t kArcFields = 14;
constexpr std::size_t kArcWidth = 6, kArcStart = 8, kArcCentre = 10, kArcEnd = 12;

// The stream is handed on in pieces of about this size; lines are checked for a cancel this
// often.
constexpr std::size_t kFlushBytes = std::size_t{256} * 1024;
constexpr unsigned kLinesBetweenChecks = 4096;

// The largest place or size the stream writes: a JavaScript number holds it and its doubles
// exactly; a record beyond it is left out (nothing a reader could click on).
constexpr double kLargestValue = 1e15;

bool Kept(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestValue; }

class Stream {
 public:
  explicit Stream(ByteSink& out) : out_(out) {}
  void Unsigned(std::uint64_t value) {
    while (value >= 0x80) {
      bytes_ += static_cast<char>((value & 0x7F) | 0x80);
      value >>= 7;
    }
    bytes_ += static_cast<char>(value);
  }
  void Signed(std::int64_t value) {
    Unsigned(value >= 0 ? static_cast<std::uint64_t>(value) * 2
                        : static_cast<std::uint64_t>(-(value + 1)) * 2 + 1);
  }
  void Flush(bool always) {
    if (!always && bytes_.size() < kFlushBytes) return;
    out_.Write(bytes_);
    bytes_.clear();
  }

 private:
  ByteSink& out_;
  std::string bytes_;
};

}  // namespace

ViewerRecords WriteViewerRecords(const DesignSource& source, ByteSink& out,
                                 const std::function<void()>& checkCancel) {
  const ViewerRecordSource one{&source};
  return WriteViewerRecords(std::span(&one, 1), out, checkCancel);
}

ViewerRecords WriteViewerRecords(std::span<const ViewerRecordSource> sources, ByteSink& out,
                                 const std::function<void()>& checkCancel) {
  ViewerRecords result;
  Stream stream(out);
  std::int64_t lastX = 0, lastY = 0;
  // Stacks by their facts: a board has few, a crafted design may have one a record.
  using StackKey =
      std::tuple<ViewerRecordStack::Kind, double, double, double, double, bool, bool, double>;
  std::map<StackKey, std::uint64_t> known;
  const auto stackOf = [&](const ViewerRecordStack& stack) {
    const StackKey key{
        stack.kind,         stack.topWidth,     stack.topHeight,       stack.bottomWidth,
        stack.bottomHeight, stack.topRectangle, stack.bottomRectangle, stack.drill};
    const auto [at, added] = known.emplace(key, result.stacks.size());
    if (added) result.stacks.push_back(stack);
    return at->second;
  };
  const auto step = [](double value) {
    return static_cast<std::int64_t>(std::llround(value / kPlaceStep));
  };
  double dx = 0, dy = 0;  // the design's move
  const auto place = [&](std::uint64_t stack, double x, double y) {
    x += dx;
    y += dy;
    stream.Unsigned(stack);
    stream.Signed(step(x) - lastX);
    stream.Signed(step(y) - lastY);
    lastX = step(x);
    lastY = step(y);
    ++result.records;
  };

  std::string_view line;
  std::array<std::string_view, kLandFields> fields;
  unsigned sinceCheck = 0;
  for (const ViewerRecordSource& design : sources) {
    dx = design.dx;
    dy = design.dy;
    LineReader reader(*design.source);
    while (reader.Next(line)) {
      if (++sinceCheck == kLinesBetweenChecks) {
        sinceCheck = 0;
        if (checkCancel) checkCancel();
      }
      const bool land = line.starts_with("PAD ") || line.starts_with("VIA ");
      if (land) {
        if (SplitLeadingFields(line, fields) < kLandFields) continue;
        const double x = ReadDecimal(fields[kLandX]), y = ReadDecimal(fields[kLandY]);
        ViewerRecordStack stack{.kind = line.starts_with("VIA ") ? ViewerRecordStack::Kind::Via
                                                                 : ViewerRecordStack::Kind::Pad,
                                .topWidth = ReadDecimal(fields[kTopWidth]),
                                .topHeight = ReadDecimal(fields[kTopHeight]),
                                .bottomWidth = ReadDecimal(fields[kBottomWidth]),
                                .bottomHeight = ReadDecimal(fields[kBottomHeight]),
                                .drill = ReadDecimal(fields[kLandDrill])};
        const double flags = ReadDecimal(fields[kLandFlags]);
        const unsigned bits = flags >= 0 && flags < 65536 ? static_cast<unsigned>(flags) : 0;
        stack.topRectangle = (bits & kTopRectangleBit) != 0;
        stack.bottomRectangle = (bits & kBottomRectangleBit) != 0;
        const std::array<double, 7> numbers{
            x,          y, stack.topWidth, stack.topHeight, stack.bottomWidth, stack.bottomHeight,
            stack.drill};
        if (!std::all_of(numbers.begin(), numbers.end(), Kept)) continue;
        place(stackOf(stack), x, y);
      } else if (line.starts_with("ARC ")) {
        if (SplitLeadingFields(line, fields) < kArcFields) continue;
        std::array<double, 6> at{};
        for (std::size_t i = 0; i < at.size(); ++i) at[i] = ReadDecimal(fields[kArcStart + i]);
        const double width = ReadDecimal(fields[kArcWidth]);
        if (!std::all_of(at.begin(), at.end(), Kept) || !Kept(width) || width < 0) continue;
        place(stackOf(ViewerRecordStack{.kind = ViewerRecordStack::Kind::Arc}), at[0], at[1]);
        for (std::size_t i = 2; i < at.size(); i += 2) {
          stream.Signed(step(at[i] + dx) - lastX);
          stream.Signed(step(at[i + 1] + dy) - lastY);
        }
        stream.Unsigned(static_cast<std::uint64_t>(std::llround(width)));
      } else {
        continue;
      }
      stream.Flush(false);
    }
  }
  stream.Flush(true);
  return result;
}

}  // namespace laytint
