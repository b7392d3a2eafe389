#pragma once
// The desktop's own message boxes and open-file dialog.
#include "app/window/platform.h"

namespace laytint {

class QtMessageBoxes final : public MessageBoxes {
 public:
  void Show(QWidget* parent, const QString& text) override;
};

class QtFileDialog final : public FileDialog {
 public:
  std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
};

}  // namespace laytint
