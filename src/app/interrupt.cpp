/*
 * Catches SIGINT and SIGTERM into one flag; callbacks wrapped by Interruptible check it and throw
 * InterruptedError at the next progress report, while a second signal takes the default action,
 * and SIGXFSZ is ignored so oversized writes fail instead.
 */
#include "app/interrupt.h"

#include <csignal>
#include <utility>

#include "util/errors.h"

namespace laytint {

namespace {

// volatile sig_atomic_t is the type a signal handler may set.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int signalNumber) {
  interrupted = 1;
  std::signal(signalNumber, SIG_DFL);  // a second signal ends the program at once
}

}  // namespace

void CatchInterrupts() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

void FailWritesBeyondFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

bool Interrupted() { return interrupted != 0; }

ProgressFn Interruptible(ProgressFn progress) {
  return [progress = std::move(progress)](std::uint64_t done, std::uint64_t total) {
    if (interrupted) throw InterruptedError();
    if (progress) progress(done, total);
  };
}

}  // namespace laytint
