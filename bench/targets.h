#pragma once
// How a benchmark states the target of one of its figures, for the summary that `make bench`
// prints (scripts/bench-summary). A figure is a counter of the benchmark, or "ms", the median
// real time of one iteration in milliseconds; its target is one more counter, named
//   target_<figure>_max     the figure is at most the value
//   target_<figure>_below   the figure is less than the value
//   target_<figure>_min     the figure is at least the value
//   target_spread_<figure>_max
//                           over the benchmarks of one family (the name before the first '/',
//                           one benchmark per size of a page), the largest figure divided by the
//                           smallest is at most the value
// The summary prints each figure next to its target and whether it is met.
#include <benchmark/benchmark.h>

#include <string>

namespace bench_targets {

inline void AtMost(benchmark::State& state, const std::string& figure, double value) {
    state.counters["target_" + figure + "_max"] = value;
}
inline void Below(benchmark::State& state, const std::string& figure, double value) {
    state.counters["target_" + figure + "_below"] = value;
}
inline void AtLeast(benchmark::State& state, const std::string& figure, double value) {
    state.counters["target_" + figure + "_min"] = value;
}
inline void SpreadAtMost(benchmark::State& state, const std::string& figure, double value) {
    state.counters["target_spread_" + figure + "_max"] = value;
}

}  // namespace bench_targets
