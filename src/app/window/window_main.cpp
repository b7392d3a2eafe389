// laytint: the desktop window. The design file is the first argument, or is chosen in the
// open-file dialog; closing the window ends the program.
#include <QApplication>
#include <QFont>

#include <cstdio>
#include <string_view>

#include "app/interrupt.h"
#include "app/window/alsa_beeper.h"
#include "app/window/qt_platform.h"
#include "app/window/start_up.h"

namespace laytint {
namespace {

int Main(int argc, char** argv) {
  FailWritesBeyondFileSizeLimit();
  // The version alone is answered before Qt starts: no window, no display needed.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("laytint %s\n", LAYTINT_VERSION);
    return 0;
  }
  QApplication application(argc, argv);  // takes Qt's own options out of argv
  QApplication::setFont(QFont(QString::fromUtf8(kFontFamily), kFontPoints));
  AlsaBeeper beeper;
  QtMessageBoxes messages;
  QtFileDialog files;
  const std::optional<std::string> firstArgument =
      argc > 1 ? std::optional<std::string>(argv[1]) : std::nullopt;
  std::unique_ptr<PlotWindow> window = StartUp(firstArgument, {beeper, messages, files});
  if (!window) return 0;
  return QApplication::exec();
}

}  // namespace
}  // namespace laytint

int main(int argc, char** argv) { return laytint::Main(argc, argv); }
