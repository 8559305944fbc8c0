// The customer search over 5,000 customers made through create_customer on a store file (each
// still waiting to be sent, as on a terminal that made them offline), the way the customer sheet
// asks it: the ten prefixes of "Customer 1", a call each, timed one by one (p50 and p99 of 20
// rounds). Beside it the floor every search used to pay on every key: the branch's 5,000 customer
// rows read and parsed. And the two searches that bring the index up to date: the first of a run
// (the branch's rows indexed whole) and one after a customer was made (that row alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_core.h"
#include "core/customers/customer_directory.h"
#include "core/store/sync_rows.h"

namespace {

using namespace velto;

constexpr int kCustomers = 5000;
constexpr int kRounds = 20;
const std::string kTyped = "Customer 1";  // 10 keys

std::string name_of(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Customer %04d", i);
  return name;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

struct Directory {
  std::shared_ptr<Core> core;
  Directory() {
    auto c = core_new(VeltoConfig{"http://127.0.0.1:9", "prod", bench::bench_file("customers.db"), "en", std::nullopt},
                      CoreEnv{nullptr, nullptr, [](std::string_view) -> std::optional<std::string> { return std::nullopt; }});
    bench::must(c.has_value(), "core_new");
    core = std::move(*c);
    core->scheduler().set_paused(true);
    session::SessionState s;
    s.snapshot.user_id = "U1";
    s.snapshot.branch_id = std::string(bench::kBenchBranch);
    s.authz = session::AuthzGrants{.capabilities = {"customers.create", "customers.attach"}};
    core->session().set(std::move(s));
    for (int i = 0; i < kCustomers; ++i) {
      char phone[16];
      std::snprintf(phone, sizeof phone, "0100%07d", 1000000 + i);
      bench::must(make(name_of(i), phone), "create_customer");
    }
  }
  bool make(const std::string& name, const std::string& phone) {
    return customers::create_customer(core->store(), core->session(), session::OpStamp{"U1", 0},
                                      SystemClock::instance(), "en", name, phone)
        .has_value();
  }
  std::size_t search(std::string_view query) {
    auto found = customers::search_customers(core->store(), core->session(), "en", query);
    bench::must(found.has_value(), "search_customers");
    return found->size();
  }
};
Directory& directory() {
  static Directory d;
  return d;
}

void timed_keys(benchmark::State& state, auto&& call) {
  std::vector<double> calls;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (std::size_t n = 1; n <= kTyped.size(); ++n) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(call(std::string_view(kTyped).substr(0, n)));
        calls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
    }
  }
  state.counters["p50_ms"] = percentile(calls, 0.5);
  state.counters["p99_ms"] = percentile(calls, 0.99);
}

// The first search of the run: the branch's rows indexed whole, then ranked.
void BM_FirstSearch(benchmark::State& state) {
  Directory& d = directory();
  for (auto _ : state) benchmark::DoNotOptimize(d.search("c"));
}
BENCHMARK(BM_FirstSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchKeyByKey(benchmark::State& state) {
  Directory& d = directory();
  timed_keys(state, [&](std::string_view q) { return d.search(q); });
}
BENCHMARK(BM_SearchKeyByKey)->Iterations(1)->Unit(benchmark::kMillisecond);

// A customer made before each search: the search re-reads that row only.
void BM_SearchAfterANewCustomer(benchmark::State& state) {
  Directory& d = directory();
  int next = kCustomers;
  for (auto _ : state) {
    state.PauseTiming();
    bench::must(d.make(name_of(next++), "01009999999"), "create_customer");
    state.ResumeTiming();
    benchmark::DoNotOptimize(d.search("Customer 1"));
  }
}
BENCHMARK(BM_SearchAfterANewCustomer)->Iterations(200)->Unit(benchmark::kMillisecond);

// The floor of a search that looks at every row on every key: the rows read and parsed.
void BM_ReadEveryCustomerRow(benchmark::State& state) {
  Directory& d = directory();
  timed_keys(state, [&](std::string_view) {
    return store::sync_rows_read_type(d.core->store(), bench::kBenchBranch, "customer").size();
  });
}
BENCHMARK(BM_ReadEveryCustomerRow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
