// Calls through the bridge's entry points beside the same core calls made directly:
//   - list_menu_items (generated catalog, 2,000 items, menu stored) through core_dispatch_port to
//     its posted reply bytes, beside the direct call (which already copies every view);
//   - the sync clock_skew_minutes through core_dispatch_sync, beside the direct call.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "bench/bench_store.h"
#include "core/bridge/codec.h"
#include "core/bridge/handles.h"
#include "core/core.h"
#include "core/include/velto_core.h"
#include "core/store/store.h"
#include "core/wiring/menu_wiring.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

struct Bench {
  std::shared_ptr<Core> core;
  std::uint64_t handle = 0;
};

Bench& bench() {
  static Bench made = [] {
    static const velto::testing::GeneratedCatalog catalog = velto::testing::generate_catalog();
    auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod",
                                                velto::bench::bench_file("bridge_menu.db"), "en", "1.0.0"});
    must(c.has_value(), "core_new");
    must((*c)->store().kv_set_batch(catalog.entries()).has_value(), "catalog entries");
    must(velto::list_menu_items(**c).has_value(), "first list");
    Bench b{*c, velto::bridge::HandleTable::instance().add(*c)};
    return b;
  }();
  return made;
}

// The one reply in flight, handed over by the poster.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::size_t bytes = 0;
  bool full = false;
};
Mailbox mailbox;

bool post(std::int64_t, const std::uint8_t*, std::int32_t len, void*) {
  {
    std::lock_guard lock(mailbox.mutex);
    mailbox.bytes = static_cast<std::size_t>(len);
    mailbox.full = true;
  }
  mailbox.arrived.notify_one();
  return true;
}

velto::bridge::Bytes handle_args(std::uint64_t handle) {
  core_bridge_retain(handle);
  velto::bridge::Writer w;
  w.fixed(handle);
  return w.take();
}

void BM_ListMenuItemsThroughPort(benchmark::State& state) {
  Bench& b = bench();
  core_set_reply_poster(&post, nullptr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    velto::bridge::Bytes args = handle_args(b.handle);
    core_dispatch_port(171, 1, args.data(), static_cast<std::int32_t>(args.size()));
    std::unique_lock lock(mailbox.mutex);
    mailbox.arrived.wait(lock, [] { return mailbox.full; });
    mailbox.full = false;
    bytes = mailbox.bytes;
  }
  state.counters["reply_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ListMenuItemsThroughPort)->Unit(benchmark::kMillisecond);

// Baseline: the direct call.
void BM_ListMenuItemsDirect(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    auto items = velto::list_menu_items(*b.core);
    if (!items) state.SkipWithError(items.error().display().c_str());
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ListMenuItemsDirect)->Unit(benchmark::kMillisecond);

void BM_ClockSkewThroughSync(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    velto::bridge::Bytes args = handle_args(b.handle);
    VeltoReply reply = core_dispatch_sync(83, args.data(), static_cast<std::int32_t>(args.size()));
    benchmark::DoNotOptimize(reply.data);
    core_reply_free(reply.data, reply.len);
  }
}
BENCHMARK(BM_ClockSkewThroughSync);

// Baseline: the direct call.
void BM_ClockSkewDirect(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) benchmark::DoNotOptimize(b.core->clock_skew_minutes());
}
BENCHMARK(BM_ClockSkewDirect);

}  // namespace
