#include "app/window/qt_platform.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace laytint {
namespace {
constexpr const char* kMessageTitle = "LAYTINT";
}  // namespace

void QtMessageBoxes::Show(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageTitle), text, QMessageBox::Ok,
                  parent);
  box.exec();
}

std::optional<std::string> QtFileDialog::ChooseOpenFile(const OpenFileRequest& request) {
  // No owner window. The folder must exist, the file need not: what cannot be read is
  // reported when the design is loaded.
  QFileDialog dialog(nullptr, request.title, request.initialFolder, request.filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.front()).toStdString();
}

}  // namespace laytint
