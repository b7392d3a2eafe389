#include "app/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace laytint {

namespace {
constexpr int kBarCells = 30;
constexpr std::size_t kCaptionWidth = 40;  // keeps the line short of a narrow terminal
}  // namespace

ProgressFn ProgressBar::Phase(std::string label, std::string name) {
  if (!enabled_) return {};
  if (name.size() > kCaptionWidth) {
    // Keep the end of the path, cut at the start of a UTF-8 character.
    std::size_t cut = name.size() - (kCaptionWidth - 3);
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
    name = "..." + name.substr(cut);
  }
  caption_ = std::move(label) + ' ' + name;
  lastPercent_ = -1;
  return [this](std::uint64_t done, std::uint64_t total) { Draw(done, total); };
}

void ProgressBar::Draw(std::uint64_t done, std::uint64_t total) {
  const double fraction =
      total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  const int percent = static_cast<int>(fraction * 100);
  if (percent == lastPercent_) return;  // redraw only when the figure changes
  lastPercent_ = percent;
  const int filled = static_cast<int>(fraction * kBarCells);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarCells - filled), '-');
  std::fprintf(stderr, "\r[%s] %3d%% %s\x1b[K", bar.c_str(), percent, caption_.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::Finish() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  shown_ = false;
  lastPercent_ = -1;
}

}  // namespace laytint
