#pragma once
// What a click on the viewer's board names that its drawing does not tell: which lands are a
// pad's and which a via's, with the sizes, shape and drill the design gives them, and which
// strokes are an arc's. Read from the design's PAD, VIA and ARC records, in file order, into a
// stream the viewer decodes (src/html/viewer_logic.js, readRecords). Tracks, holes and texts
// need nothing here: the drawing holds their ends, widths and drills.
//
// Numbers are LEB128 varints, "s" a signed one (zigzag), as in the drawing's stream. Each
// record: u:stack s:x s:y, its place in hundredths of a millimetre from the record before (the
// first from 0 0); an arc (its stack's kind "arc") adds s:(cx - x) s:(cy - y) s:(ex - x)
// s:(ey - y) in hundredths and u:width in design units, its start at x y, centre cx cy and end
// ex ey. A stack is what records share: the kind, and a land's sizes, shapes and drill (few of
// them on a board: the stream names each by its index). Nets are the drawing's: each land and
// stroke the click finds there carries its own.
//
// A comparison's page carries both designs' records, the old one's first, its places moved as
// the comparison moved it: one stream, its places from the record before across the two.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "design/design_source.h"
#include "util/owned_file.h"

namespace laytint {

struct ViewerRecordStack {
  enum class Kind : std::uint8_t { Pad, Via, Arc } kind = Kind::Pad;
  // A land's: sizes in size units (1/1000 mm), on the top and the bottom; rectangular or round.
  double topWidth = 0, topHeight = 0, bottomWidth = 0, bottomHeight = 0;
  bool topRectangle = false, bottomRectangle = false;
  double drill = 0;  // size units; 0: none

  bool operator==(const ViewerRecordStack&) const = default;
};

struct ViewerRecords {
  std::vector<ViewerRecordStack> stacks;
  std::uint64_t records = 0;
};

// Writes the stream of `source`'s records to `out`, calling `checkCancel` (may be empty) now and
// then: what it throws cancels. Throws LaytintError when the design cannot be read, or changed
// while it was read.
ViewerRecords WriteViewerRecords(const DesignSource& source, ByteSink& out,
                                 const std::function<void()>& checkCancel);

// One design whose records a page carries, its places moved by (dx, dy) design units.
struct ViewerRecordSource {
  const DesignSource* source = nullptr;
  double dx = 0;
  double dy = 0;
};
// The stream of the records of `sources`, one after the other, as above.
ViewerRecords WriteViewerRecords(std::span<const ViewerRecordSource> sources, ByteSink& out,
                                 const std::function<void()>& checkCancel);

}  // namespace laytint
