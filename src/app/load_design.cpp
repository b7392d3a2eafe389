#include "app/load_design.h"

#include "app/design_path.h"
#include "design/net_config.h"
#include "design/scan_design.h"

namespace laytint {

DesignInUse LoadDesign(const DesignSource& anySource, const NetColourNumbers& previousNetColours,
                       const ProgressFn& progress) {
  DesignInUse design;
  design.path = SplitDesignPath(anySource.path);
  design.inMemory = anySource.bytes;
  // The file is opened once: the scan and the net configuration read one file, and what they
  // found is of the version stamped at the open, or the load fails.
  const DesignSource source = anySource.Opened();
  // One read of the file: the scan also notes where the net configuration begins, and only
  // that section is read again.
  const std::optional<FileStamp> stamp = StampOf(source);
  const DesignScan scan = ScanDesignForLoad(source, progress);
  design.extents = scan.scan.extents;
  design.presence = scan.scan.presence;
  design.sections = scan.sections;
  design.sections.file = stamp;
  // A file without a "#NETCFG" section keeps the colours of the design read before it.
  design.netColours = previousNetColours;
  if (scan.netSectionOffset) {
    ReadNetConfigAt(source, *scan.netSectionOffset, design.netColours, &design.netNames);
  }
  source.CheckUnchanged();
  return design;
}

}  // namespace laytint
