#pragma once
// Instruction counts of exactly the timed loops, for comparing code paths on a busy machine:
//   valgrind --tool=callgrind --collect-atstart=no bench/vehicle_bench --benchmark_filter=X
// collects only inside TimedLoop scopes and prints, at exit, how many timed iterations ran, so that
// the total of instructions divided by it is the cost of one iteration. Without valgrind (or its
// headers) the scope does nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define CRUMPLE_BENCH_CALLGRIND 1
#endif

namespace bench {

inline uint64_t& TimedIterations() {
  static uint64_t n = 0;
  return n;
}

/// Wrap the `for (auto _ : state)` loop in one of these, and count each of its iterations with Count().
class TimedLoop {
 public:
  TimedLoop() {
#ifdef CRUMPLE_BENCH_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
    if (RUNNING_ON_VALGRIND) {
      static const bool once = [] {
        return std::atexit([] { std::fprintf(stderr, "timed iterations: %llu\n", static_cast<unsigned long long>(TimedIterations())); }) == 0;
      }();
      (void)once;
    }
#endif
  }
  ~TimedLoop() {
#ifdef CRUMPLE_BENCH_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
  }
  static void Count() { ++TimedIterations(); }
};

}  // namespace bench
