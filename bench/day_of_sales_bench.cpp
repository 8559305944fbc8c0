// A day of sales in one process: a core on a copy of the largest seeded ledger (1,000,000 sales
// when the kept store exists in the benchmarks' data folder, else 100,000; the counter `orders`
// says which), signed in with its current till open, charging 10,000 real three-line carts built
// by add_item_to_cart from the generated catalog (2,000 items), while a second thread reads the
// till report and the till's order list after every 100th charge, as the till screen refreshes
// beside the cashier.
//
// Each repetition is a fresh process (a fork) on a fresh copy of the store (removed after it), so its memory figures
// are those of one day from start: resident memory (VmRSS) and its peak (VmHWM) at the start and
// after 2,000 and 10,000 charges (the read of that moment finished), with the heap in use and
// SQLite's own memory beside them; and the latency of each charge (the call alone, the cart built
// before it): p50, p99 and max. The terminal is offline for the day (the sync scheduler paused),
// so every sale stays queued, as on a terminal without a link.
//
// For a closer look: VELTO_DAY_CHARGES sets a shorter day (the 2,000 figures then come at the
// end); VELTO_DAY_ORDERS picks the seeded store (1000, 100000, 1000000); VELTO_DAY_READS=0 leaves
// the till screen out; VELTO_DAY_TRACE prints the memory and the log's size every 500 charges and
// every charge slower than ten times the median.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "bench/ledger_seed.h"
#include "core/cart/add_item.h"
#include "core/checkout/create_order.h"
#include "core/core.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/till/current_till.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/till_wiring.h"
#include "testing/generated_catalog.h"
#include "testing/temp_dir.h"

namespace {

using velto::bench::must;

constexpr const char* kBranch = "b0000000-0000-4000-8000-000000000009";
constexpr const char* kTeller = "bench-teller";
constexpr int kReadEvery = 100;
constexpr int kFirstMark = 2'000;

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

// The largest seeded store there is: the million-sale file when it has been made, else 100,000.
int store_orders() {
  if (int forced = env_int("VELTO_DAY_ORDERS", 0); forced > 0) return forced;
  const bool million = std::filesystem::exists(velto::bench::ledger_store_path({1'000'000, 500}));
  return million ? 1'000'000 : 100'000;
}

// A copy of the seeded store for one day, taken with SQLite's backup so that a store another
// program writes is copied whole.
void copy_store(int orders, const std::string& to) {
  const std::string source = velto::bench::ledger_store({orders, 500});
  sqlite3* from = nullptr;
  sqlite3* dest = nullptr;
  must(sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "open seeded store");
  must(sqlite3_open(to.c_str(), &dest) == SQLITE_OK, "open copy");
  sqlite3_backup* b = sqlite3_backup_init(dest, "main", from, "main");
  must(b != nullptr, "backup");
  must(sqlite3_backup_step(b, -1) == SQLITE_DONE, "backup step");
  sqlite3_backup_finish(b);
  must(sqlite3_exec(dest, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK, "wal");
  sqlite3_close(dest);
  sqlite3_close(from);
}

struct Memory {
  double rss_mb = 0;
  double hwm_mb = 0;
  double heap_in_use_mb = 0;  // malloc's blocks in use
  double heap_held_mb = 0;    // malloc's arenas, in use or free
  double sqlite_mb = 0;       // SQLite's own allocations (its page cache among them)
};

// SQLite's count of its own memory, which the product's first connection turns off: on here,
// before anything starts the library, for the `sqlite_*` figures.
[[maybe_unused]] const bool kSqliteCounted = [] {
  return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1) == SQLITE_OK && sqlite3_initialize() == SQLITE_OK;
}();

Memory memory_now() {
  Memory m;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) m.rss_mb = std::atof(line.c_str() + 6) / 1024.0;
    if (line.rfind("VmHWM:", 0) == 0) m.hwm_mb = std::atof(line.c_str() + 6) / 1024.0;
  }
  const struct mallinfo2 mi = mallinfo2();
  m.heap_in_use_mb = static_cast<double>(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
  m.heap_held_mb = static_cast<double>(mi.arena + mi.hblkhd) / (1024.0 * 1024.0);
  m.sqlite_mb = static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0);
  return m;
}

// What a day reports to the parent through a pipe.
struct DayResult {
  int orders = 0;
  int charges = 0;
  Memory start;
  Memory first;  // after kFirstMark charges
  Memory end;
  double p50_ms = 0;
  double p99_ms = 0;
  double max_ms = 0;
  double read_max_ms = 0;  // the longest report and order list read
  double day_s = 0;
};

// The till screen's refresh on its own thread: the till report, then the till's order list,
// each time it is asked; wait() returns once every ask so far has been served.
class TillScreen {
 public:
  explicit TillScreen(velto::Core& core) : core_(core), thread_([this] { run(); }) {}
  ~TillScreen() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void ask() {
    {
      std::lock_guard lock(mutex_);
      ++asked_;
    }
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return served_ == asked_; });
  }
  double longest_ms() {
    std::lock_guard lock(mutex_);
    return longest_ms_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || served_ < asked_; });
      if (served_ == asked_) return;
      const std::uint64_t serving = asked_;
      lock.unlock();
      const auto t0 = std::chrono::steady_clock::now();
      auto report = velto::till_report_local(core_);
      must(report.has_value(), "till report");
      auto orders = velto::ledger_ops::till_orders_local(
          core_.store(), [this](std::string_view till) { velto::ensure_till_ledger(core_, till); });
      must(orders.has_value() && !orders->empty(), "order list");
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      lock.lock();
      longest_ms_ = std::max(longest_ms_, ms);
      served_ = serving;
      cv_.notify_all();
    }
  }

  velto::Core& core_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t asked_ = 0;
  std::uint64_t served_ = 0;
  bool stop_ = false;
  double longest_ms_ = 0;
  std::thread thread_;
};

// One day, in the child process: returns what it measured.
DayResult run_day(const std::string& path, int orders, int charges) {
  DayResult out;
  out.orders = orders;
  out.charges = charges;
  const auto catalog = velto::testing::generate_catalog();
  std::string cash;
  const velto::json::Value methods = velto::json::parse(catalog.payment_methods).value();
  for (const auto& m : *methods.as_array()) {
    if (*m.find("name")->as_string() == "cash") cash = *m.find("id")->as_string();
  }
  const std::string till = velto::bench::current_till({orders, 500});

  auto made = velto::core_new(velto::VeltoConfig{"http://127.0.0.1:9", "prod", path, "en", "1.0.0"},
                              velto::CoreEnv{nullptr, nullptr, [](std::string_view) -> std::optional<std::string> {
                                               return std::nullopt;
                                             }});
  must(made.has_value(), "core_new");
  std::shared_ptr<velto::Core> core = std::move(*made);
  velto::Core& c = *core;
  c.scheduler().set_paused(true);
  velto::store::Store& store = c.store();
  must(store.kv_set_batch(catalog.entries()).has_value(), "catalog");
  must(store.kv_set("branch_code", "BR1").has_value() && store.kv_set("branch_tz", "Africa/Cairo").has_value() &&
           store.kv_set("device_code", "K7Q").has_value(),
       "branch");
  must(store.kv_set("till:active_user", kTeller).has_value(), "active user");
  must(store.kv_set(velto::till::device_till_key(kTeller), till).has_value(), "till pointer");
  velto::session::SessionState signed_in;
  signed_in.snapshot.user_id = kTeller;
  signed_in.snapshot.display_name = "Mona";
  signed_in.snapshot.branch_id = kBranch;
  signed_in.snapshot.tax_rate = 0.14;
  c.session().set(std::move(signed_in));

  const velto::cart::CartEnv env = velto::cart_env(c);
  velto::checkout::CheckoutInput input;
  input.payment_method_id = cash;
  input.tendered_minor = 1'000'000;
  const bool trace = std::getenv("VELTO_DAY_TRACE") != nullptr;
  const bool reads = env_int("VELTO_DAY_READS", 1) != 0;
  std::vector<double> latency;
  latency.reserve(static_cast<std::size_t>(charges));
  TillScreen screen(c);
  out.start = memory_now();
  const auto day_start = std::chrono::steady_clock::now();
  for (int n = 1; n <= charges; ++n) {
    // Three lines, the first of two units, walking through the menu.
    const std::size_t first = static_cast<std::size_t>(n * 3) % 1'998;
    for (std::size_t item : {first, first, first + 1, first + 2}) {
      must(velto::cart::add_item_to_cart(env, "", velto::testing::item_id(item), "", 0).has_value(), "add line");
    }
    const auto t0 = std::chrono::steady_clock::now();
    auto receipt = velto::checkout::create_order_from_cart(velto::charge_context(c), std::nullopt, input);
    latency.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!receipt) {
      std::fprintf(stderr, "charge %d: %s\n", n, receipt.error().display().c_str());
      std::abort();
    }
    if (n % kReadEvery == 0 && reads) screen.ask();
    if (trace && n % 500 == 0) {
      screen.wait();
      const Memory m = memory_now();
      std::error_code ec;
      const auto wal = std::filesystem::file_size(path + "-wal", ec);
      std::fprintf(stderr, "%6d charges: rss %.1f hwm %.1f heap %.1f held %.1f sqlite %.1f wal %.1f MB\n", n,
                   m.rss_mb, m.hwm_mb, m.heap_in_use_mb, m.heap_held_mb, m.sqlite_mb,
                   ec ? 0.0 : static_cast<double>(wal) / 1048576.0);
    }
    if (n == std::min(kFirstMark, charges)) {
      screen.wait();
      out.first = memory_now();
    }
  }
  screen.wait();
  out.day_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - day_start).count();
  out.end = memory_now();
  out.read_max_ms = screen.longest_ms();
  std::vector<double> sorted = latency;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
  out.p50_ms = at(0.50);
  out.p99_ms = at(0.99);
  out.max_ms = sorted.back();
  if (trace) {
    for (std::size_t i = 0; i < latency.size(); ++i) {
      if (latency[i] > 10 * out.p50_ms) std::fprintf(stderr, "slow charge %zu: %.2f ms\n", i + 1, latency[i]);
    }
  }
  return out;
}

void BM_day_of_sales(benchmark::State& state) {
  const int orders = store_orders();
  const int charges = env_int("VELTO_DAY_CHARGES", 10'000);
  static velto::testing::TempDir dir;
  const std::string day = dir.file("day.db");
  for (auto _ : state) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(day + suffix);
    copy_store(orders, day);
    int fds[2];
    must(pipe(fds) == 0, "pipe");
    std::fflush(nullptr);
    const pid_t child = fork();
    must(child >= 0, "fork");
    if (child == 0) {
      close(fds[0]);
      const DayResult r = run_day(day, orders, charges);
      must(write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r), "result");
      _exit(0);
    }
    close(fds[1]);
    DayResult r;
    const ssize_t got = read(fds[0], &r, sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(day + suffix);
    must(got == static_cast<ssize_t>(sizeof r) && WIFEXITED(status) && WEXITSTATUS(status) == 0, "day");
    state.SetIterationTime(r.day_s);
    state.counters["orders"] = r.orders;
    state.counters["rss_start_mb"] = r.start.rss_mb;
    state.counters["rss_2000_mb"] = r.first.rss_mb;
    state.counters["rss_end_mb"] = r.end.rss_mb;
    state.counters["peak_2000_mb"] = r.first.hwm_mb;
    state.counters["peak_end_mb"] = r.end.hwm_mb;
    state.counters["rss_growth_mb"] = r.end.rss_mb - r.first.rss_mb;
    state.counters["rss_growth_beyond_sqlite_mb"] =
        (r.end.rss_mb - r.first.rss_mb) - (r.end.sqlite_mb - r.first.sqlite_mb);
    state.counters["heap_2000_mb"] = r.first.heap_in_use_mb;
    state.counters["heap_end_mb"] = r.end.heap_in_use_mb;
    state.counters["heap_held_2000_mb"] = r.first.heap_held_mb;
    state.counters["heap_held_end_mb"] = r.end.heap_held_mb;
    state.counters["sqlite_2000_mb"] = r.first.sqlite_mb;
    state.counters["sqlite_end_mb"] = r.end.sqlite_mb;
    state.counters["p50_ms"] = r.p50_ms;
    state.counters["p99_ms"] = r.p99_ms;
    state.counters["max_ms"] = r.max_ms;
    state.counters["read_max_ms"] = r.read_max_ms;
  }
}
BENCHMARK(BM_day_of_sales)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
