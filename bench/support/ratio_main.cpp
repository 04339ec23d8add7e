// The benchmarks' main: runs the registered benchmarks, then prints the declared ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "ratio.h"

namespace varo::bench {

// A function-local static is constructed on first use. Registrars running in other files' static
// initializers can therefore add pairs before main, whatever the initialization order.
std::vector<RatioPair>& RatioPairs() {
  static std::vector<RatioPair> pairs;
  return pairs;
}

namespace {

// Collects real time per iteration of every run while the console reporter prints as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Stores real seconds per iteration under the reported name. Only RT_Iteration runs are kept, so
  // aggregate rows are ignored, and a repeated name keeps its last run. The runs are then passed
  // on for the normal table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const RatioPair& pair : RatioPairs()) {
      auto m = seconds_.find(pair.measured);
      auto b = seconds_.find(pair.baseline);
      // A pair prints as not measured when either benchmark did not run, was skipped, or has no
      // positive baseline time.
      if (m == seconds_.end() || b == seconds_.end() || b->second <= 0) {
        std::printf("ratio %s: not measured (%s / %s)\n", pair.name.c_str(), pair.measured.c_str(),
                    pair.baseline.c_str());
        continue;
      }
      // For example, a measured 0.030 s against a baseline of 0.010 s prints 3.00.
      std::printf("ratio %s: %.2f (%s %.3g s / %s %.3g s)\n", pair.name.c_str(), m->second / b->second,
                  pair.measured.c_str(), m->second, pair.baseline.c_str(), b->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace varo::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  varo::bench::RatioReporter reporter;
  // The reporter must be the one passed here to see the runs. PrintRatios follows only once every
  // benchmark has finished.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
