/*
 * Builds the design-file dialog request and loads a design without letting read or memory failures
 * escape. On failure it returns a placeholder that keeps the split path and the previous net
 * colours, with the reason in `error`.
 */
#include "app/window/design_loading.h"

#include <QCoreApplication>

#include "app/design_path.h"
#include "app/load_design.h"
#include "util/errors.h"

namespace laytint {

OpenFileRequest DesignFileRequest() {
  return {QStringLiteral("ファイルを選択"), QStringLiteral("ORVALFILE(*.ORV)"),
          QCoreApplication::applicationDirPath()};
}

std::optional<std::string> ChooseDesignFile(FileDialog& files) {
  return files.ChooseOpenFile(DesignFileRequest());
}

LoadedDesign LoadDesignOrEmpty(const std::string& designPath,
                               const NetColourNumbers& previousNetColours,
                               const ProgressFn& progress) {
  LoadedDesign loaded;
  // Only read errors and out-of-memory are caught, so other throws from LoadDesign or `progress`
  // reach the caller.
  try {
    loaded.design = LoadDesign(designPath, previousNetColours, progress);
    return loaded;
  } catch (const LaytintError& error) {
    loaded.error = error.what();
  } catch (const std::bad_alloc&) {
    loaded.error = "not enough memory to read '" + designPath + "'";
  }
  loaded.design = DesignInUse{};
  loaded.design.path = SplitDesignPath(designPath);
  loaded.design.netColours = previousNetColours;
  return loaded;
}

}  // namespace laytint
