#include "app/load_design.h"

#include "app/design_path.h"
#include "design/net_config.h"
#include "design/scan_design.h"

namespace laytint {

DesignInUse LoadDesign(const std::string& designPath, const NetColourNumbers& previousNetColours,
                       const ProgressFn& progress) {
  DesignInUse design;
  design.path = SplitDesignPath(designPath);
  // One read of the file: the scan also notes where the net configuration begins, and only
  // that section is read again.
  const DesignScan scan = ScanDesignForLoad(designPath, progress);
  design.extents = scan.scan.extents;
  design.presence = scan.scan.presence;
  // A file without a "#NETCFG" section keeps the colours of the design read before it.
  design.netColours = previousNetColours;
  if (scan.netSectionOffset) ReadNetConfigAt(designPath, *scan.netSectionOffset, design.netColours);
  return design;
}

}  // namespace laytint
