#pragma once
// Small helpers shared by the benchmark programs: a wall clock, the peak resident memory, and
// "key=value" result lines that bench/run.sh reads.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace laytint::bench {

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Peak resident set size of this process so far, in KiB.
inline long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

inline void Result(std::string_view key, double value) {
  std::printf("%.*s=%.6f\n", static_cast<int>(key.size()), key.data(), value);
}
inline void Result(std::string_view key, long long value) {
  std::printf("%.*s=%lld\n", static_cast<int>(key.size()), key.data(), value);
}
inline void Result(std::string_view key, std::string_view value) {
  std::printf("%.*s=%.*s\n", static_cast<int>(key.size()), key.data(),
              static_cast<int>(value.size()), value.data());
}

}  // namespace laytint::bench
