#include "app/load_design.h"

#include "app/design_path.h"
#include "design/net_config.h"
#include "design/scan_design.h"

namespace laytint {

DesignInUse LoadDesign(const std::string& designPath, const NetColourNumbers& previousNetColours,
                       const ProgressFn& progress) {
  DesignInUse design;
  design.path = SplitDesignPath(designPath);
  ScanResult scan = ScanDesign(designPath, progress);
  design.extents = scan.extents;
  design.presence = scan.presence;
  // A file without a "#NETCFG" section keeps the colours of the design read before it.
  design.netColours = previousNetColours;
  ReadNetConfig(designPath, design.netColours, progress);
  return design;
}

}  // namespace laytint
