#pragma once
// Keeps every run's CPU time by variant, in round order, for ratios of interleaved rounds. CPU
// time, because other work on a shared machine must not count against either variant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ruvo::bench {

class CpuTimeCollector : public benchmark::ConsoleReporter {
 public:
  /// Each run's adjusted CPU time is multiplied by `scale` (e.g. to get a time per value).
  explicit CpuTimeCollector(double scale = 1.0) : scale_(scale) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      times[name.substr(0, name.find('|'))].push_back(r.GetAdjustedCPUTime() * scale_);
    }
  }
  std::map<std::string, std::vector<double>> times;

 private:
  double scale_;
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace ruvo::bench
