// The order detail of a large fetched order: a full order of 40 lines, each with add-ons,
// optionals, translations and a deduction snapshot, and five deals. Reading it from the reply
// text into the typed record stands beside parsing the same bytes into a generic json::Value;
// writing its order-detail cache text stands beside printing that parsed value. Typed reading and
// writing should cost little more than the generic tree: the same syntax is checked and the same
// bytes come out, in records instead of a tree.
#include <benchmark/benchmark.h>

#include <string>

#include "api/models/orders.h"
#include "base/json/json.h"
#include "bench/json_baseline.h"
#include "bench/sample_order_full.h"

namespace {

namespace json = velto::json;

using namespace velto::api;
using velto::bench::sample_order_full;
using velto::bench::sample_order_full_text;

const OrderFull& order() { return sample_order_full(); }
const std::string& text() { return sample_order_full_text(); }

void BM_ReadOrderFull(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    auto o = order_full_from_json(t);
    if (!o || o->items.size() != 40) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(o);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
  state.counters["bytes"] = static_cast<double>(t.size());
}
BENCHMARK(BM_ReadOrderFull)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes into a generic tree.
void BM_ParseValue(benchmark::State& state) { velto::bench::parse_value_loop(state, text()); }
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMicrosecond);

void BM_WriteCacheText(benchmark::State& state) {
  const OrderFull& o = order();
  for (auto _ : state) {
    std::string out = order_full_cache_text(o);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_WriteCacheText)->Unit(benchmark::kMicrosecond);

// Baseline: printing the parsed tree of the same text, which gives the same bytes.
void BM_PrintValue(benchmark::State& state) {
  static const json::Value v = *json::parse(text());
  if (json::to_string(v) != text()) state.SkipWithError("the cache text is not the value's print");
  for (auto _ : state) {
    std::string out = json::to_string(v);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_PrintValue)->Unit(benchmark::kMicrosecond);

}  // namespace
