#include <algorithm>

#include "framework/download/download_meter.h"

namespace ruvo::framework {
namespace {

constexpr auto kWindow = std::chrono::seconds(2);
constexpr std::size_t kMaxSamples = 4096;  // many tiny reads must not grow the window unbounded

}  // namespace

void DownloadMeter::Add(std::int64_t bytes) {
  if (bytes <= 0) return;
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(mutex_);
  total_ += bytes;
  if (!samples_.empty() && samples_.size() >= kMaxSamples) {
    samples_.back().second += bytes;
  } else {
    samples_.emplace_back(now, bytes);
  }
  Trim(now);
}

float DownloadMeter::Speed() const {
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(mutex_);
  Trim(now);
  if (samples_.empty()) return 0.0f;
  std::int64_t sum = 0;
  for (const auto& sample : samples_) sum += sample.second;
  // The span is at least a tenth of a second, so a first burst does not read as a huge speed.
  const double span = std::max(0.1, std::chrono::duration<double>(now - samples_.front().first).count());
  return static_cast<float>(static_cast<double>(sum) / span);
}

std::int64_t DownloadMeter::TotalBytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void DownloadMeter::Trim(Clock::time_point now) const {
  while (!samples_.empty() && now - samples_.front().first > kWindow) samples_.pop_front();
}

}  // namespace ruvo::framework
