// The views of the branch's open tickets as the bills list builds them: 200 synced tickets of 10
// lines read from their rows, the queued line voids read from the outbox, and each ticket's view
// with those voids laid over (tables::open_ticket_view_from_record). 50 of the tickets' lines have
// a queued void; the outbox holds 100 items (all open) or 10,000 (100 open, the rest the
// acknowledged log of the last two days). Baseline: the same views with no voids (no outbox read,
// no bill priced again). The voids should cost at most half again the views, and the read of the
// voids should not grow with the acknowledged log.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "bench/bench_store.h"
#include "bench/ticket_rows.h"
#include "core/tables/open_tickets.h"

namespace {

constexpr int kTickets = 200;
constexpr int kLines = 10;
constexpr int kVoids = 50;
constexpr int kOpen = 100;
constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

using ::velto::bench::uuid_of;

std::string ticket_row(int t) { return ::velto::bench::open_ticket_row(kBranch, t, kLines); }

std::shared_ptr<velto::store::Store> seed(int items) {
  auto store = velto::bench::open_bench_store(velto::bench::bench_file("open-tickets-" + std::to_string(items) + ".db"));
  {
    auto locked = store->store_lock();
    for (int t = 0; t < kTickets; ++t) {
      if (!locked.conn().execute(
              "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, ?3, ?4)",
              uuid_of(1, t), kBranch, static_cast<std::int64_t>(t + 1), ticket_row(t))) {
        std::abort();
      }
    }
  }
  int voids = 0;
  velto::bench::seed_outbox(*store, items, kOpen, 1'721'034'000'000, [&](int i, bool open, velto::store::NewOutboxEntry& e) {
    if (open && voids < kVoids && i % 2 == 0) {
      // One line of every fourth ticket.
      const int ticket = voids * 4;
      e.op_type = "void_ticket_line";
      e.payload = R"({"item_id":")" + uuid_of(2, ticket * kLines + 3) + R"(","request":{},"ticket_id":")" +
                  uuid_of(1, ticket) + R"("})";
      ++voids;
    } else {
      e.op_type = "create_order";
      e.payload = R"({"idempotency_key":")" + e.id + R"(","items":[],"total_amount":1500})";
    }
    e.entity_type = "order";
  });
  if (voids != kVoids) std::abort();
  return store;
}

velto::store::Store& seeded(int items) {
  static std::map<int, std::shared_ptr<velto::store::Store>> stores;
  auto it = stores.find(items);
  if (it == stores.end()) it = stores.emplace(items, seed(items)).first;
  return *it->second;
}

void BM_views_with_queued_voids(benchmark::State& state) {
  velto::store::Store& store = seeded(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto records = velto::tables::open_tickets_from_rows(store, kBranch);
    auto voids = velto::tables::queued_line_voids(store);
    if (!voids || voids->size() != kVoids || records.size() != kTickets) std::abort();
    std::int64_t subtotal = 0;
    for (const auto& record : records) {
      subtotal += velto::tables::open_ticket_view_from_record(record, false, *voids, true).subtotal;
    }
    benchmark::DoNotOptimize(subtotal);
  }
}
BENCHMARK(BM_views_with_queued_voids)->ArgName("items")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_views_without_voids(benchmark::State& state) {
  velto::store::Store& store = seeded(100);
  const std::set<std::string> none;
  for (auto _ : state) {
    auto records = velto::tables::open_tickets_from_rows(store, kBranch);
    std::int64_t subtotal = 0;
    for (const auto& record : records) {
      subtotal += velto::tables::open_ticket_view_from_record(record, false, none, true).subtotal;
    }
    benchmark::DoNotOptimize(subtotal);
  }
}
BENCHMARK(BM_views_without_voids)->Unit(benchmark::kMicrosecond);

}  // namespace
