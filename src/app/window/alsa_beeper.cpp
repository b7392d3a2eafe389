/*
 * Plays beeps through ALSA on a thread of its own, so callers never wait for the sound. Beep
 * queues a tone under the mutex and wakes the player thread, which takes queued tones one at a
 * time in order and plays each with PlayTone. PlayTone blocks until its samples have drained, so
 * tones never overlap. The destructor sets stopping_, wakes the thread and joins it once the tones
 * still queued have played.
 */
#include "app/window/alsa_beeper.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace laytint {
namespace {

constexpr unsigned kSampleRate = 48000;
// Buffer latency in microseconds handed to snd_pcm_set_params: 100000 is a tenth of a second.
constexpr unsigned kLatencyUs = 100000;
constexpr double kAmplitude = 0.3 * 32767;
// Ramps at both ends keep the tone from clicking.
constexpr double kRampSeconds = 0.003;
// Beeps asked for faster than they can sound are dropped beyond this many.
constexpr std::size_t kMaxQueuedTones = 8;

// Without a sound card ALSA reports why on stderr; a missing beep is no error of ours.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&IgnoreAlsaError); });
}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

std::vector<std::int16_t> ToneSamples(int frequencyHz, int durationMs) {
  // 48000 frames a second times the duration, truncated: 200 ms gives 9600 frames.
  const auto frames =
      static_cast<std::size_t>(kSampleRate) * static_cast<std::size_t>(durationMs) / 1000;
  std::vector<std::int16_t> samples(frames);
  const double rampFrames = kRampSeconds * kSampleRate;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double fromEnd = static_cast<double>(frames - i);
    // The smaller of the rise from the start and the fall to the end, capped at 1. With a
    // 144-frame ramp (0.003 s), frame 72 sounds at half amplitude.
    const double ramp = std::min({1.0, static_cast<double>(i) / rampFrames, fromEnd / rampFrames});
    samples[i] = static_cast<std::int16_t>(
        std::lround(kAmplitude * ramp * std::sin(2 * std::numbers::pi * frequencyHz * t)));
  }
  return samples;
}

}  // namespace

bool PlayTone(int frequencyHz, int durationMs) {
  SilenceAlsaErrors();
  if (frequencyHz <= 0 || durationMs <= 0) return false;
  snd_pcm_t* raw = nullptr;
  // Non-blocking open: a device held by another program fails at once instead of waiting.
  if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
  std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
  // Back to blocking writes, so snd_pcm_writei waits for room instead of failing at once.
  if (snd_pcm_nonblock(pcm.get(), 0) < 0) return false;
  if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         kSampleRate, 1, kLatencyUs) < 0) {
    return false;
  }
  const std::vector<std::int16_t> samples = ToneSamples(frequencyHz, durationMs);
  std::size_t written = 0;
  while (written < samples.size()) {
    const snd_pcm_sframes_t n =
        snd_pcm_writei(pcm.get(), samples.data() + written, samples.size() - written);
    if (n < 0) {
      // An underrun or suspend is recovered quietly and the write retried; an unrecoverable error
      // gives up.
      if (snd_pcm_recover(pcm.get(), static_cast<int>(n), 1) < 0) return false;
      continue;
    }
    written += static_cast<std::size_t>(n);
  }
  snd_pcm_drain(pcm.get());
  return true;
}

AlsaBeeper::AlsaBeeper() : player_([this] { PlayQueued(); }) {}

AlsaBeeper::~AlsaBeeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  player_.join();
}

void AlsaBeeper::Beep(int frequencyHz, int durationMs) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queued_.size() >= kMaxQueuedTones) return;
    queued_.push_back({frequencyHz, durationMs});
  }
  wake_.notify_one();
}

void AlsaBeeper::PlayQueued() {
  for (;;) {
    Tone tone{};
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
      // Only reached empty when stopping, since the wait returns only on stopping_ or a queued
      // tone.
      if (queued_.empty()) return;  // stopping, nothing left to play
      tone = queued_.front();
      queued_.pop_front();
    }
    PlayTone(tone.frequencyHz, tone.durationMs);
  }
}

}  // namespace laytint
