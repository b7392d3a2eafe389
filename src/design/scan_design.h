#pragma once
// The load-time scan: the design's extents and which layers carry LINE or ARC records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "util/progress.h"

namespace laytint {

struct ScanResult {
  DesignExtents extents;
  LayerPresence presence;
};

// Reads `path` from the top to its first "#RATS" line. Throws LaytintError when the file
// cannot be opened or read. Memory does not depend on the file's size. A large file is read
// in two halves at once, each on its own thread; `progress` is then called from both, one
// call at a time, and whatever it throws ends the scan and is thrown on.
ScanResult ScanDesign(const DesignSource& source, const ProgressFn& progress = {});

// What loading a design needs from one read of its file: the scan, where its sections begin,
// and the byte offset of the first line that begins with "#NETCFG" anywhere in the file (past
// "#RATS" too), if any.
struct DesignScan {
  ScanResult scan;
  SectionOffsets sections;
  std::optional<std::uint64_t> netSectionOffset;
};
DesignScan ScanDesignForLoad(const DesignSource& source, const ProgressFn& progress = {});

namespace scan_pieces {

// Files smaller than this are scanned on the calling thread alone.
inline constexpr std::uint64_t kParallelMinBytes = std::uint64_t{4} << 20;

// Where the scans cut a file of `fileSize` bytes: nowhere below kParallelMinBytes or on a
// single processor, else in the middle.
std::vector<std::uint64_t> DefaultCuts(std::uint64_t fileSize);

// The scan with the file cut at `cuts` (ascending byte offsets; each piece takes the lines
// that begin in it), one thread for each piece after the first. `findNetSection` adds the
// "#NETCFG" search; without it netSectionOffset stays empty.
DesignScan ScanInPieces(const DesignSource& source, const std::vector<std::uint64_t>& cuts,
                        bool findNetSection, const ProgressFn& progress);

}  // namespace scan_pieces

}  // namespace laytint
