// The feeds as the bills list and the kitchen board call them, beside parsing the same synced rows
// into json::Value (the least any reading of the mirror costs).
//
// read_open_tickets: 300 synced tickets of 6 lines, 40 queued commands (rounds, line voids,
// a settle, queued opens) beside outboxes of 100 and 100,000 items (the rest acknowledged).
// read_kitchen_tickets: 300 synced kitchen tickets of 6 lines with 500 queued bumps.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "base/json/reader.h"
#include "bench/bench_store.h"
#include "bench/ticket_rows.h"
#include "core/feeds/kitchen_feed.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/session/session.h"
#include "core/store/sync_rows.h"

namespace {

constexpr int kTickets = 300;
constexpr int kLines = 6;
constexpr int kQueued = 40;
constexpr int kBumps = 500;
constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

using ::velto::bench::uuid_of;

std::string ticket_row(int t) { return ::velto::bench::open_ticket_row(kBranch, t, kLines); }

std::string kitchen_row(int t) {
  std::string items;
  for (int l = 0; l < kLines; ++l) {
    if (l > 0) items += ",";
    // The station follows l % 3, so the six lines of a ticket fall on three stations, two lines
    // each.
    items += R"({"bumped":false,"id":")" + uuid_of(6, t * kLines + l) +
             R"(","line":{"name":"Flat white","size_label":"Large","modifiers":["oat milk"],"notes":"hot"},)"
             R"("qty":2,"station_id":")" + uuid_of(7, l % 3) + R"(","station_name":"Bar"})";
  }
  // The minute is 10 + t % 50, which stays within 10 to 59 and so needs no zero padding: ticket 49
  // gets 09:59 and ticket 50 starts again at 09:10.
  return R"({"branch_id":")" + std::string(kBranch) + R"(","closed_at":null,"created_at":"2024-07-15T09:)" +
         std::to_string(10 + t % 50) + R"(:00+03:00","id":")" + uuid_of(8, t) + R"(","items":[)" + items +
         R"(],"kitchen_ref":"K-)" + std::to_string(t) + R"(","round_number":1,"source_id":")" + uuid_of(1, t) +
         R"(","source_type":"open_ticket","status":"firing","table_label":"T)" + std::to_string(t) + R"("})";
}

// `kind` has to be the number `row` puts in the row's own id, or the id column and the JSON would
// name different tickets. The lock is held for the whole loop and released on return, before the
// callers go on to fill the outbox.
void put_rows(velto::store::Store& store, std::string_view type, int kind, std::string (*row)(int)) {
  auto locked = store.store_lock();
  for (int t = 0; t < kTickets; ++t) {
    // seq counts up from 1. A refused insert ends the program, because timings over a half-filled
    // mirror would mean nothing.
    if (!locked.conn().execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, ?4, ?5)",
                               type, uuid_of(kind, t), kBranch, static_cast<std::int64_t>(t + 1), row(t))) {
      std::abort();
    }
  }
}

std::shared_ptr<velto::store::Store> seed_tickets(int items) {
  // The item count is part of the file name, so the stores of 100 and 100,000 items do not share a
  // file.
  auto store = velto::bench::open_bench_store(velto::bench::bench_file("feeds-open-" + std::to_string(items) + ".db"));
  put_rows(*store, "open_ticket", 1, ticket_row);
  int queued = 0;
  velto::bench::seed_outbox(*store, items, kQueued, 1'721'034'000'000, [&](int, bool open, velto::store::NewOutboxEntry& e) {
    if (!open) {
      e.op_type = "create_order";
      e.payload = R"({"idempotency_key":")" + e.id + R"(","items":[],"total_amount":1500})";
      return;
    }
    // n counts the open entries only, so the four kinds of command below take turns evenly however
    // many acknowledged items lie between them.
    const int n = queued++;
    // Steps of 7 give each command its own ticket. With 40 commands the highest is 39 * 7 = 273,
    // still below kTickets, so each of these ids belongs to a seeded row.
    const std::string ticket = uuid_of(1, n * 7);
    switch (n % 4) {
      case 0:
        e.op_type = "ticket_add_round";
        e.payload = R"({"request":{"items":[{"menu_item_id":")" + uuid_of(3, 1) +
                    R"(","quantity":2,"unit_price":650}]},"round_id":")" + uuid_of(9, n) + R"(","ticket_id":")" +
                    ticket + R"("})";
        e.event_at = "2024-07-15T10:00:00+00:00";
        break;
      case 1:
        e.op_type = "void_ticket_line";
        // The item number is ticket * kLines + 0: for n = 5 the ticket is 35 and the item 210.
        e.payload = R"({"item_id":")" + uuid_of(2, n * 7 * kLines) + R"(","request":{},"ticket_id":")" + ticket +
                    R"("})";
        break;
      case 2:
        e.op_type = "open_ticket";
        // Kind 10 is used for no synced row, so these ids are new tickets rather than changes to
        // seeded ones. That is why BM_read_open_tickets accepts more than kTickets entries.
        e.payload = R"({"request":{"branch_id":")" + std::string(kBranch) + R"(","items":[{"quantity":1,"unit_price":900}]},)"
                    R"("ticket_id":")" + uuid_of(10, n) + R"("})";
        break;
      default:
        e.op_type = "lan_mirror";
        // The command's name sits inside the payload as "op", and there is no ticket_id, only the
        // item. The + 1 picks the number after the one case 1 would use: n = 3 gives 3 * 7 * 6 + 1
        // = 127.
        e.payload = R"({"op":"void_ticket_line","item_id":")" + uuid_of(2, n * 7 * kLines + 1) + R"("})";
    }
  });
  return store;
}

std::shared_ptr<velto::store::Store> seed_kitchen() {
  auto store = velto::bench::open_bench_store(velto::bench::bench_file("feeds-kitchen.db"));
  put_rows(*store, "kitchen_ticket", 8, kitchen_row);
  // Both counts are kBumps, so the whole outbox is queued and the callback can ignore its open
  // flag.
  velto::bench::seed_outbox(*store, kBumps, kBumps, 1'721'034'000'000, [&](int i, bool, velto::store::NewOutboxEntry& e) {
    e.op_type = i % 5 == 4 ? "unbump_kitchen" : "bump_kitchen";
    e.payload = R"({"item_id":")" + uuid_of(6, (i * 3) % (kTickets * kLines)) + R"("})";
  });
  return store;
}

velto::store::Store& tickets_store(int items) {
  static std::map<int, std::shared_ptr<velto::store::Store>> stores;
  auto it = stores.find(items);
  // The lookup comes first because emplace would evaluate seed_tickets, and so seed again, even
  // for a count already in the map.
  if (it == stores.end()) it = stores.emplace(items, seed_tickets(items)).first;
  return *it->second;
}

velto::store::Store& kitchen_store() {
  static std::shared_ptr<velto::store::Store> store = seed_kitchen();
  return *store;
}

// The slot is filled once, by the initializer of `set`, and must be declared before it because the
// lambda writes to it. Its branch is the one put_rows stores the rows under.
const velto::session::SessionSlot& signed_in() {
  static velto::session::SessionSlot slot;
  static const bool set = [] {
    velto::session::SessionState state;
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.display_name = "Mona";
    state.snapshot.tax_rate = 0.14;
    state.snapshot.service_charge_rate = 0.1;
    slot.set(std::move(state));
    return true;
  }();
  (void)set;
  return slot;
}

void BM_read_open_tickets(benchmark::State& state) {
  // Seeding happens here on first use, ahead of the timed loop. The store is then shared with
  // later runs and with BM_parse_open_ticket_rows, so the loop must leave its content alone.
  velto::store::Store& store = tickets_store(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = velto::feeds::read_open_tickets(store, signed_in(), "en");
    if (!list || list->size() < kTickets) std::abort();
    benchmark::DoNotOptimize(list->data());
  }
}
BENCHMARK(BM_read_open_tickets)->ArgName("items")->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_parse_open_ticket_rows(benchmark::State& state) {
  // Either store would do, as both hold the same 300 ticket rows and differ only in the outbox.
  velto::store::Store& store = tickets_store(100);
  for (auto _ : state) {
    auto rows = velto::store::sync_rows_read_type(store, kBranch, "open_ticket");
    if (rows.size() != kTickets) std::abort();
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_parse_open_ticket_rows)->Unit(benchmark::kMicrosecond);

void BM_read_kitchen_tickets(benchmark::State& state) {
  velto::store::Store& store = kitchen_store();
  for (auto _ : state) {
    auto board = velto::feeds::read_kitchen_tickets(store, signed_in(), std::nullopt, "en");
    // Bumps alter items and never add a ticket, so here the count must match exactly.
    if (!board || board->size() != kTickets) std::abort();
    benchmark::DoNotOptimize(board->data());
  }
}
BENCHMARK(BM_read_kitchen_tickets)->Unit(benchmark::kMicrosecond);

void BM_parse_kitchen_rows(benchmark::State& state) {
  velto::store::Store& store = kitchen_store();
  for (auto _ : state) {
    auto rows = velto::store::sync_rows_read_type(store, kBranch, "kitchen_ticket");
    if (rows.size() != kTickets) std::abort();
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_parse_kitchen_rows)->Unit(benchmark::kMicrosecond);

}  // namespace
