#pragma once
// A ratio of two measurements taken in the same run: each round times the two once, the order
// swapped every round, so that a busy machine or a warming cache weighs on both alike.

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

/// Runs `measured` and `baseline` once per round of `state`, interleaved, and sets the counters
/// "<measuredName>_ms" and "<baselineName>_ms" (per round) and "ratio" (measured / baseline).
template <typename Measured, typename Baseline>
void interleavedRatio(benchmark::State &state, const char *measuredName, Measured measured, const char *baselineName,
                      Baseline baseline)
{
    double measuredMs = 0, baselineMs = 0;
    bool baselineFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool doBaseline = (k == 0) == baselineFirst;
            const auto start = std::chrono::steady_clock::now();
            if (doBaseline)
                baseline();
            else
                measured();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            (doBaseline ? baselineMs : measuredMs) += took.count();
        }
        baselineFirst = !baselineFirst;
    }
    const double n = double(state.iterations());
    state.counters[std::string(measuredName) + "_ms"] = measuredMs / n;
    state.counters[std::string(baselineName) + "_ms"] = baselineMs / n;
    state.counters["ratio"] = baselineMs > 0 ? measuredMs / baselineMs : 0;
}
