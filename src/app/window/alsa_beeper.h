#pragma once
// Beeps through ALSA's default output, played one after another on a thread of their own so
// that the window never waits for them.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/window/platform.h"

namespace laytint {

class AlsaBeeper final : public Beeper {
 public:
  AlsaBeeper();
  ~AlsaBeeper() override;  // plays what is queued, then stops
  AlsaBeeper(const AlsaBeeper&) = delete;
  AlsaBeeper& operator=(const AlsaBeeper&) = delete;

  void Beep(int frequencyHz, int durationMs) override;

 private:
  struct Tone {
    int frequencyHz;
    int durationMs;
  };

  void PlayQueued();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Tone> queued_;
  bool stopping_ = false;
  std::thread player_;
};

// Plays one tone on the default output and returns when it has sounded; returns false at
// once when there is no output to play on. ALSA's own error printing is silenced.
bool PlayTone(int frequencyHz, int durationMs);

}  // namespace laytint
