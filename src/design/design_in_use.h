#pragma once
// The design file in use and what loading it yielded. Written at start-up and at every
// re-open, read by everything else. All lengths in design units of 1/10000 mm.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/design_source.h"

namespace laytint {

struct DesignPathParts {
  std::string designPath;      // exactly as obtained (argument, dialog or drop)
  std::string designFolder;    // up to and including the last separator; may be empty
  std::string designBaseName;  // the file name up to its first "."
};

struct DesignExtents {
  double minX = 100000;
  double maxX = 2000000;
  double minY = 100000;
  double maxY = 1500000;
};

// One flag per layer number 1..64; 65 is what an unknown group and mask give: it is set
// but never shown. Room for 0..70.
struct LayerPresence {
  std::array<bool, 71> flags{};
  bool IsSet(int layerNumber) const {
    return layerNumber >= 0 && layerNumber < static_cast<int>(flags.size()) &&
           flags[static_cast<std::size_t>(layerNumber)];
  }
};

// Colour number by net number: entry 0 holds -1, entry n the n-th net of the "#NETCFG"
// section. Empty while no section has been read.
using NetColourNumbers = std::vector<double>;

// Net name by net number, beside NetColourNumbers: entry 0 empty, entry n the name of the
// n-th net of the "#NETCFG" section as the file holds it (CP932 bytes between "<" and ">").
using NetNames = std::vector<std::string>;

// Where a design's sections begin, as byte offsets of the lines' first bytes: the first line
// that begins with "#DATA" before any line that begins with "#RATS", and the first of those;
// and the file's stamp from before they were found.
struct SectionOffsets {
  std::optional<std::uint64_t> data;
  std::optional<std::uint64_t> rats;
  std::optional<FileStamp> file;
};

struct DesignInUse {
  DesignPathParts path;
  // Set when the design was read from memory: every later read takes these bytes again.
  std::shared_ptr<const std::string> inMemory;
  DesignExtents extents;
  LayerPresence presence;
  NetColourNumbers netColours;
  // Read with netColours from this design's section; empty when it has none (the colours
  // kept from the design before come without their names).
  NetNames netNames;
  // As the load found them: where the passes may start reading in the middle of the file.
  SectionOffsets sections;

  DesignSource Source() const {
    return inMemory ? DesignSource::InMemory(path.designPath, inMemory)
                    : DesignSource(path.designPath);
  }
};

}  // namespace laytint
