// Benchmarks report ratios against a baseline measured in the same run: a benchmark file declares
// its pairs with VARO_BENCH_RATIO, and the shared main (ratio_main.cpp) prints, after the usual
// table, one line per pair: "ratio NAME: X.XX (measured / baseline, real time)".
//
// Link a benchmark with varo_bench_main instead of benchmark::benchmark_main.
#pragma once

#include <string>
#include <vector>

namespace varo::bench {

struct RatioPair {
  std::string name;
  std::string measured;  // benchmark name (as reported, e.g. "BM_Load/300")
  std::string baseline;
};

std::vector<RatioPair>& RatioPairs();

struct RatioRegistrar {
  RatioRegistrar(const char* name, const char* measured, const char* baseline) {
    RatioPairs().push_back({name, measured, baseline});
  }
};

}  // namespace varo::bench

#define VARO_BENCH_CONCAT2(a, b) a##b
#define VARO_BENCH_CONCAT(a, b) VARO_BENCH_CONCAT2(a, b)
#define VARO_BENCH_RATIO(name, measured, baseline) \
  static ::varo::bench::RatioRegistrar VARO_BENCH_CONCAT(varo_ratio_, __LINE__)(name, measured, baseline)
