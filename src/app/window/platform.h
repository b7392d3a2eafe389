#pragma once
// What the window asks of the desktop, behind small interfaces of its own so that tests can
// observe it: beeps, message boxes with an OK button, and the open-file dialog.
#include <optional>
#include <string>

#include <QString>

class QWidget;

namespace laytint {

// The beeps the window sounds, all 100 ms long.
inline constexpr int kBeepMs = 100;
inline constexpr int kClickBeepHz = 6000;      // every check box, EXIT
inline constexpr int kReopenBeepHz = 5000;     // twice after a re-open
inline constexpr int kSaveStartBeepHz = 4000;  // before a save
inline constexpr int kSaveEndBeepHz = 3000;    // after a save

class Beeper {
 public:
  virtual ~Beeper() = default;
  // A tone of `frequencyHz` for `durationMs`. Returns at once; silent, and never an error,
  // where the machine has no audio output.
  virtual void Beep(int frequencyHz, int durationMs) = 0;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with an OK button; returns when it is closed.
  virtual void Show(QWidget* parent, const QString& text) = 0;
};

struct OpenFileRequest {
  QString title;
  QString filter;  // "description(pattern)"
  QString initialFolder;
};

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // The chosen path as file-system bytes; nothing when the operator cancels.
  virtual std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) = 0;
};

// The services one window works with; they outlive it.
struct WindowPlatform {
  Beeper& beeper;
  MessageBoxes& messages;
  FileDialog& files;
};

}  // namespace laytint
