#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Console output as usual, and each run's time and counters kept by name so a
// suite can print its ratio table against the baselines of the same run.
class RunRecorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations == 0 || run.error_occurred) continue;
      // Kept under the full name ("Case/1024") and the bare function name, so
      // cases with options such as a minimum time are found by their name.
      for (const std::string& key : {run.benchmark_name(), run.run_name.function_name}) {
        nanoseconds_[key] = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
        for (const auto& [name, counter] : run.counters) counters_[key][name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // A bench's main: hands the command line to the library and runs the
  // selected benchmarks through this recorder; false on an unknown flag.
  bool RunAll(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(this);
    return true;
  }

  // Real time of one iteration in nanoseconds; 0 when the run did not happen.
  double Nanoseconds(const std::string& run) const {
    const auto found = nanoseconds_.find(run);
    return found != nanoseconds_.end() ? found->second : 0.0;
  }

  // A counter's final value (rates are per second); 0 when absent.
  double Counter(const std::string& run, const std::string& counter) const {
    const auto found = counters_.find(run);
    if (found == counters_.end()) return 0.0;
    const auto value = found->second.find(counter);
    return value != found->second.end() ? value->second : 0.0;
  }

  // a / b, or 0 when either run is missing.
  double Ratio(const std::string& a, const std::string& b) const {
    const double x = Nanoseconds(a);
    const double y = Nanoseconds(b);
    return x > 0 && y > 0 ? x / y : 0.0;
  }

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }

  std::map<std::string, double> nanoseconds_;
  std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace bench
