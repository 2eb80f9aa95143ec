#pragma once
// Counts the bytes that downloads receive and tells the current speed: the bytes of the last
// two seconds of wall-clock time over the time they span. Thread-safe: transfers add from their
// threads, the main thread reads.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace ruvo::framework {

class DownloadMeter {
 public:
  using Clock = std::chrono::steady_clock;

  /// Records `bytes` received now.
  void Add(std::int64_t bytes);
  /// Bytes per second over the recent window; 0 when nothing arrived lately.
  float Speed() const;
  /// Every byte recorded since construction.
  std::int64_t TotalBytes() const;

 private:
  void Trim(Clock::time_point now) const;

  mutable std::mutex mutex_;
  mutable std::deque<std::pair<Clock::time_point, std::int64_t>> samples_;
  std::int64_t total_ = 0;
};

}  // namespace ruvo::framework
