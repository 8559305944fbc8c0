// Calls through the bridge's entry points beside the same core calls made directly:
//   - list_menu_items (generated catalog, 2,000 items, menu stored) through core_dispatch_port to
//     its posted reply bytes, beside the direct call (which already copies every view);
//   - the sync clock_skew_minutes through core_dispatch_sync, beside the direct call;
//   - render_receipt of a 40-line Arabic receipt through core_dispatch_port to its posted bytes,
//     beside render_receipt_bytes called directly (both on a core in "ar-EG");
//   - the sync rows the screens call on every refresh (currency_label, date_picker_chrome,
//     device_code, format_elapsed, format_stamp, receipt_footer) through core_dispatch_sync, each
//     call timed on its own for its p99 (counter p99_ms), beside the same bodies called directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "bench/receipt_of_40.h"
#include "core/bridge/gen/api.h"
#include "core/bridge/gen/records.h"
#include "core/bridge/codec.h"
#include "core/bridge/handles.h"
#include "core/core.h"
#include "core/include/velto_core.h"
#include "core/store/store.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/print_wiring.h"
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

// One port call and the wait for its posted reply; the reply's size.
std::size_t call_port(std::int32_t number, const velto::bridge::Bytes& args) {
  core_dispatch_port(number, 1, args.data(), static_cast<std::int32_t>(args.size()));
  std::unique_lock lock(mailbox.mutex);
  mailbox.arrived.wait(lock, [] { return mailbox.full; });
  mailbox.full = false;
  return mailbox.bytes;
}

void BM_ListMenuItemsThroughPort(benchmark::State& state) {
  Bench& b = bench();
  core_set_reply_poster(&post, nullptr);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = call_port(171, handle_args(b.handle));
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

// A core in Egyptian Arabic on a fresh store (nothing signed in, the paper of a LAN printer).
Bench& arabic_bench() {
  static Bench made = [] {
    auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod",
                                                velto::bench::bench_file("bridge_print.db"), "ar-EG", "1.0.0"});
    must(c.has_value(), "core_new");
    must((*c)->store().kv_set("branch_tz", "Africa/Cairo").has_value(), "branch zone");
    must((*c)->store().kv_set("org_receipt_footer", "\u0634\u0643\u0631\u0627\u064b").has_value(), "footer");
    Bench b{*c, velto::bridge::HandleTable::instance().add(*c)};
    return b;
  }();
  return made;
}

const std::string kHeading = "\u0643\u0627\u0641\u064a\u0647 \u0627\u0644\u0646\u0627\u0635\u064a\u0629";

void BM_RenderReceiptArabicThroughPort(benchmark::State& state) {
  Bench& b = arabic_bench();
  core_set_reply_poster(&post, nullptr);
  const velto::api::ReceiptView receipt = velto::bench::receipt_of_40(true);
  std::size_t bytes = 0;
  for (auto _ : state) {
    velto::bridge::Bytes args = handle_args(b.handle);
    velto::bridge::Writer w;
    w.raw(args);
    velto::bridge::put(w, receipt);
    w.text(kHeading);
    w.text("EGP");
    w.fixed(std::uint32_t{32});
    velto::bridge::put(w, velto::api::PrinterBrand::epson);
    bytes = call_port(243, w.bytes());
  }
  state.counters["reply_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_RenderReceiptArabicThroughPort)->Unit(benchmark::kMillisecond);

// Baseline: the core's renderer called directly.
void BM_RenderReceiptArabicDirect(benchmark::State& state) {
  Bench& b = arabic_bench();
  const velto::api::ReceiptView receipt = velto::bench::receipt_of_40(true);
  for (auto _ : state) {
    std::string bytes = velto::render_receipt_bytes(*b.core, receipt, kHeading, "EGP", velto::print::PrinterBrand::epson);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_RenderReceiptArabicDirect)->Unit(benchmark::kMillisecond);

// The arguments of a sync row after the handle, and the same body called directly.
velto::bridge::Bytes sync_row_args(std::int32_t number) {
  velto::bridge::Writer w;
  if (number == 97) w.text(" egp ");
  if (number == 130) w.fixed(std::int64_t{200000});
  if (number == 133) w.text("2024-07-14T06:05:00Z");
  return w.take();
}

void direct_sync_row(velto::Core& core, std::int32_t number) {
  namespace api = velto::bridge::api;
  switch (number) {
    case 97: benchmark::DoNotOptimize(api::currency_label(core, " egp ")); break;
    case 103: benchmark::DoNotOptimize(api::date_picker_chrome(core)); break;
    case 118: benchmark::DoNotOptimize(api::device_code(core)); break;
    case 130: benchmark::DoNotOptimize(api::format_elapsed(core, 200000)); break;
    case 133: benchmark::DoNotOptimize(api::format_stamp(core, "2024-07-14T06:05:00Z")); break;
    default: benchmark::DoNotOptimize(api::receipt_footer(core)); break;
  }
}

// Each call timed on its own: the 99th percentile of the run's calls, in milliseconds.
template <class Call>
void timed_calls(benchmark::State& state, Call&& one) {
  std::vector<double> ms;
  ms.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    one();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  if (ms.empty()) return;
  const std::size_t at = std::min(ms.size() - 1, ms.size() * 99 / 100);
  std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(at), ms.end());
  state.counters["p99_ms"] = ms[at];
}

void BM_SyncRowThroughSync(benchmark::State& state) {
  Bench& b = arabic_bench();
  const auto number = static_cast<std::int32_t>(state.range(0));
  const velto::bridge::Bytes rest = sync_row_args(number);
  timed_calls(state, [&] {
    velto::bridge::Bytes args = handle_args(b.handle);
    args.insert(args.end(), rest.begin(), rest.end());
    VeltoReply reply = core_dispatch_sync(number, args.data(), static_cast<std::int32_t>(args.size()));
    benchmark::DoNotOptimize(reply.data);
    core_reply_free(reply.data, reply.len);
  });
}
BENCHMARK(BM_SyncRowThroughSync)->ArgName("fn")->Arg(97)->Arg(103)->Arg(118)->Arg(130)->Arg(133)->Arg(219);

// Baseline: the same bodies called directly.
void BM_SyncRowDirect(benchmark::State& state) {
  Bench& b = arabic_bench();
  const auto number = static_cast<std::int32_t>(state.range(0));
  timed_calls(state, [&] { direct_sync_row(*b.core, number); });
}
BENCHMARK(BM_SyncRowDirect)->ArgName("fn")->Arg(97)->Arg(103)->Arg(118)->Arg(130)->Arg(133)->Arg(219);

}  // namespace
