#pragma once
// The one console reporter of our benchmark programs: Google Benchmark's usual table, plus each run's
// time per iteration and counters kept by name ("BM_CarStep/2/1": the function and its arguments), so
// that main() can print ratios measured in the same run. With --benchmark_repetitions the median is
// kept (a busy machine moves it less than the mean), never the last repetition.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool plain = r.run_type == Run::RT_Iteration && r.iterations > 0 && r.repetitions <= 1;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (!plain && !median) continue;
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      seconds_[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto& counters = counters_[name];
      for (const auto& [key, c] : r.counters) counters[key] = c.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool Has(const std::string& name) const { return seconds_.count(name) != 0; }
  /// Seconds per iteration (0 when the benchmark did not run).
  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }
  /// A counter of a run as reported (rates already divided); `fallback` when absent.
  double Counter(const std::string& name, const std::string& counter, double fallback = 0.0) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return fallback;
    auto c = it->second.find(counter);
    return c == it->second.end() ? fallback : c->second;
  }

  /// "  label  ours us vs base us, ratio r" (times in µs per iteration), with "target ≤ t: met" when a
  /// target ratio is given. Nothing when either run is missing.
  void PrintRatio(const char* label, const std::string& ours, const std::string& base, double target = 0.0) const {
    if (!Has(ours) || !Has(base) || Seconds(base) <= 0.0) return;
    PrintValues(label, Seconds(ours) * 1e6, Seconds(base) * 1e6, "us", target);
  }
  /// The same for two values measured some other way (counters), in `unit`.
  static void PrintValues(const char* label, double ours, double base, const char* unit, double target = 0.0) {
    if (base <= 0.0) return;
    const double ratio = ours / base;
    std::printf("  %-38s %9.2f %s vs %9.2f %s, ratio %6.3f", label, ours, unit, base, unit, ratio);
    if (target > 0.0) std::printf("   target <= %.2f: %s", target, ratio <= target ? "met" : "NOT met");
    std::printf("\n");
  }
  /// "  label  value unit", with "target ≤ t: met" when a target is given.
  static void PrintValue(const char* label, double value, const char* unit, double target = 0.0) {
    std::printf("  %-38s %9.2f %s", label, value, unit);
    if (target > 0.0) std::printf("   target <= %.2f %s: %s", target, unit, value <= target ? "met" : "NOT met");
    std::printf("\n");
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace bench
