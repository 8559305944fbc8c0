// What the typed JSON benchmarks stand beside: the same bytes parsed into a generic json::Value.
// Both arms run with the product's heap (base/heap.h, set for every benchmark program by
// bench/product_heap.cpp).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base/json/json.h"

namespace velto::bench {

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
