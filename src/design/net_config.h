#pragma once
// The net configuration section "#NETCFG" ... "#END": one colour number per net.
#include <cstdint>
#include <string>

#include "design/design_in_use.h"
#include "design/line_reader.h"
#include "util/progress.h"

namespace laytint {

// Searches `source` from the top for "#NETCFG" and reads the section into `list`, which it
// replaces; a file without the section leaves `list` as it was. `names`, when given, is
// replaced by the nets' names, one for each entry of `list`. Throws LaytintError when the
// file cannot be opened or read.
void ReadNetConfig(const DesignSource& source, NetColourNumbers& list,
                   const ProgressFn& progress = {}, NetNames* names = nullptr);

// The same for a file whose first line beginning with "#NETCFG" starts at byte `sectionOffset`
// (as ScanDesignForLoad found it): only the section is read.
void ReadNetConfigAt(const DesignSource& source, std::uint64_t sectionOffset,
                     NetColourNumbers& list, NetNames* names = nullptr);

// Reads the net entries from `reader`, positioned just after the "#NETCFG" line, into `list`
// (and their names into `names`, when given).
void ReadNetSection(LineReader& reader, NetColourNumbers& list, NetNames* names = nullptr);

}  // namespace laytint
