// What the typed JSON benchmarks stand beside: the same bytes parsed into a generic json::Value,
// with the heap kept between iterations so that every arm pays for its allocations alike.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "base/json/json.h"

namespace velto::bench {

// A till runs for days and keeps its heap. Left at the defaults, glibc hands the freed memory back
// to the OS after every iteration, and the page faults of the next one then dominate whichever
// arm's allocation pattern happens to trigger it. Call once, before the benchmarks run.
inline bool keep_heap() {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  return true;
}

// The baseline arm: `text` parsed into a json::Value on every iteration, its bytes counted.
inline void parse_value_loop(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto value = json::parse(text);
    if (!value) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace velto::bench
