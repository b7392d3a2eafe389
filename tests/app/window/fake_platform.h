#pragma once
// Fakes of the window's platform services that record what the window asked of them.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window/platform.h"

namespace laytint::testing {

class RecordingBeeper final : public Beeper {
 public:
  void Beep(int frequencyHz, int durationMs) override {
    beeps.emplace_back(frequencyHz, durationMs);
  }
  std::vector<std::pair<int, int>> beeps;
};

class RecordingMessageBoxes final : public MessageBoxes {
 public:
  void Show(QWidget*, const QString& text) override { texts.push_back(text.toStdString()); }
  std::vector<std::string> texts;  // UTF-8
};

// Answers each request with the next scripted answer; cancels when none is left.
class ScriptedFileDialog final : public FileDialog {
 public:
  std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<std::optional<std::string>> answers;
  std::vector<OpenFileRequest> requests;
};

}  // namespace laytint::testing
