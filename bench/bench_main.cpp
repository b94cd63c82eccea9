// The one entry point of the benchmark binary; each bench/*.cpp registers its own benchmarks.

#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
