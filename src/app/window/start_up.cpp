#include "app/window/start_up.h"

#include "app/window/design_loading.h"

namespace laytint {

std::unique_ptr<PlotWindow> StartUp(std::optional<std::string> firstArgument,
                                   WindowPlatform platform, PlotWindowOptions options) {
  std::string designPath;
  if (firstArgument && !firstArgument->empty()) {
    designPath = std::move(*firstArgument);
  } else {
    std::optional<std::string> chosen = ChooseDesignFile(platform.files);
    if (!chosen) return nullptr;  // cancelled: the program ends quietly
    designPath = std::move(*chosen);
  }
  // No window exists yet, so nothing waits for this load.
  LoadedDesign loaded = LoadDesignOrEmpty(designPath, {});
  auto window = std::make_unique<PlotWindow>(std::move(loaded.design), platform, options);
  window->show();
  if (!loaded.error.empty())
    platform.messages.Show(window.get(), QString::fromStdString(loaded.error));
  return window;
}

}  // namespace laytint
