// The floor: the view staff look at all day, and the pass that lays pending commands over a
// rewritten cache.
//
// BM_FloorView: the floor layout (floor_layout_view: 200 tables, 40 open held orders among 500
// closed ones, each with a three-line cart) and the branch's 50 open tickets
// (open_tickets_from_rows), on ledger stores of 1,000 and 100,000 orders (ledger_seed.h). Its
// baseline, BM_BareFloorReads, reads the same three entries and rows and json::parse-s them: the
// view may cost at most twice that, and must stay flat (at most 1.5x) as the ledger grows, since
// it reads no ledger row. The floor's rows are tagged with the bench branch and its kv entries
// are removed again after the run, so the kept store keeps its content.
//
// BM_ReapplyPending200: 200 pending floor commands laid over the cached tables in one transaction
// (reapply_pending_floor_ops), beside BM_BareWriteBothEntries: one transaction writing the two
// floor entries' texts. At most 2x.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "bench/ledger_seed.h"
#include "core/ledger_ops/floor_layout.h"
#include "core/schema/migrate.h"
#include "core/store/kv.h"
#include "core/store/outbox.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "core/tables/floor_commands.h"
#include "core/tables/open_tickets.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace {

using velto::bench::kBenchBranch;
using velto::bench::must;

constexpr int kTables = 200;

// The remainders set the mix: i % 3 == 0 makes 67 of the 200 tables seated, i % 5 == 0 gives 40 of
// them a next booking, and i % 4 spreads them evenly, 50 to a section. Table 15 is therefore
// seated, booked and in section S3.
std::string tables_text() {
  std::string out = "[";
  for (int i = 0; i < kTables; ++i) {
    if (i) out += ",";
    out += R"({"id":"T)" + std::to_string(i) + R"(","section_id":"S)" + std::to_string(i % 4) + R"(","label":")" +
           std::to_string(i + 1) + R"(","seats":4,"shape":"round","status":")" + (i % 3 ? "free" : "seated") +
           R"(","pos_x":)" + std::to_string(i * 10) + R"(.5,"pos_y":20.0,"width":80.0,"height":80.0,"rotation":0.0,)"
           R"("is_active":true,"next_booking":)" +
           (i % 5 ? std::string("null")
                  : R"({"booking_id":"BK)" + std::to_string(i) +
                        R"(","status":"confirmed","guest_name":"Guest","party_size":4,"starts_at":"2026-03-01T19:00:00Z",)"
                        R"("ends_at":"2026-03-01T21:00:00Z","held_from":"2026-03-01T18:30:00Z"})") +
           R"(,"seated_at":null,"party_size":null})";
  }
  return out + "]";
}

// The ids S0 to S3 are the ones tables_text produces with i % 4. A section added or dropped here
// needs the same change in that remainder.
std::string sections_text() {
  return R"([{"id":"S0","name":"Hall","ordering":0,"canvas_w":1200,"canvas_h":800},)"
         R"({"id":"S1","name":"Patio","ordering":1,"canvas_w":1200,"canvas_h":800},)"
         R"({"id":"S2","name":"Bar","ordering":2,"canvas_w":1200,"canvas_h":800},)"
         R"({"id":"S3","name":"Upstairs","ordering":3,"canvas_w":1200,"canvas_h":800}])";
}

std::string held_text() {
  // One cart text is shared by all the entries. Its lines agree with their quantities: 2 * 450 =
  // 900, 1 * 300 = 300 and 3 * 150 = 450.
  const std::string cart =
      R"({"lines":[{"item_id":"A","name":"Latte","unit_price_minor":450,"qty":2,"line_total_minor":900},)"
      R"({"item_id":"B","name":"Croissant","unit_price_minor":300,"qty":1,"line_total_minor":300},)"
      R"({"item_id":"C","name":"Water","unit_price_minor":150,"qty":3,"line_total_minor":450}]})";
  std::string out = "[";
  for (int i = 0; i < 540; ++i) {
    // The open orders come last, at 500 to 539, so a reader has to pass all the closed ones to
    // reach them.
    const bool open = i >= 500;
    if (i) out += ",";
    // An open order sits on table (i - 500) * 3, which runs from T0 to T117. Those are multiples
    // of 3, the tables that tables_text marks as seated, and each takes one order. Closed orders
    // carry a null table_id and alternate between completed and discarded.
    out += R"({"id":"H)" + std::to_string(i) + R"(","branch_id":")" + kBenchBranch + R"(","table_id":)" +
           (open ? R"("T)" + std::to_string((i - 500) * 3) + R"(")" : std::string("null")) +
           R"(,"table_label":null,"name":"Bill )" + std::to_string(i) + R"(","cart":)" + cart + R"(,"status":")" +
           (open ? "held" : (i % 2 ? "completed" : "discarded")) +
           R"(","device_id":"dev-a","claimed_by_device":null,"revision":3,"created_at":"2026-03-01T10:00:00Z",)"
           R"("updated_at":"2026-03-01T11:00:00Z","created_by":"u1","created_by_name":"Sara"})";
  }
  return out + "]";
}

std::string ticket_row(int i) {
  // A UUID text is 36 characters, and the 12-digit zero padding keeps it so for each i used here.
  // With the closing zero it fits the 40 bytes.
  char id[40];
  std::snprintf(id, sizeof id, "71c4e700-0000-4000-8000-%012d", i);
  char table[40];
  std::snprintf(table, sizeof table, "7ab1e000-0000-4000-8000-%012d", i);
  std::string items;
  for (int k = 0; k < 4; ++k) {
    if (k) items += ",";
    items += R"({"id":")" + std::string(id).substr(0, 35) + std::to_string(k) +
             R"(","line":{"name":"Tea","qty":2},"line_total":600,"menu_item_id":null,)"
             R"("round_fired_at":"2024-07-15T09:00:00Z","round_number":1,"voided":false})";
  }
  // The amounts agree with each other: four lines of 600 make the subtotal of 2400, and 2400 + 100
  // service + 250 tax = 2750. Changing the number of lines or their price means changing the bill
  // too.
  return R"({"bill":{"discount_amount":0,"service_charge_amount":100,"service_charge_rate":0.1,"subtotal":2400,)"
         R"("tax_amount":250,"tax_inclusive":false,"tax_rate":0.1,"total":2750},)"
         R"("branch_id":"11111111-1111-4111-8111-111111111111","id":")" +
         std::string(id) + R"(","items":[)" + items +
         R"(],"opened_at":"2024-07-15T08:30:00Z","opened_by":"5e11e500-0000-4000-8000-000000000001",)"
         R"("status":"open","subtotal":2400,"table_id":")" +
         table + R"("})";
}

// clear_floor deletes by this list and BM_BareFloorReads reads by it. A key that seed_floor starts
// to write must be added here, or it would stay in the kept store and be left out of the baseline.
constexpr const char* kFloorKeys[] = {"floor:sections", "floor:tables", "held:mirror"};

// The floor's entries and rows in the kept ledger store; removed again by clear_floor.
void seed_floor(velto::store::Store& store) {
  must(store.kv_set("floor:sections", sections_text()).has_value(), "sections");
  must(store.kv_set("floor:tables", tables_text()).has_value(), "tables");
  must(store.kv_set("held:mirror", held_text()).has_value(), "held");
  auto locked = store.store_lock();
  for (int i = 0; i < 50; ++i) {
    char id[40];
    // The format is the one ticket_row uses for the id inside the JSON, so the row's key and its
    // data name the same ticket.
    std::snprintf(id, sizeof id, "71c4e700-0000-4000-8000-%012d", i);
    // OR REPLACE lets the seeding run again over rows that an interrupted run never cleared. Plain
    // INSERT would stop on the first of them.
    must(locked.conn()
             .execute("INSERT OR REPLACE INTO sync_rows(branch_id,type,id,data,seq) VALUES(?1,'open_ticket',?2,?3,1)",
                      kBenchBranch, std::string(id), ticket_row(i))
             .has_value(),
         "ticket row");
  }
}

// The rows go by branch alone, whatever their type, so nothing that has to last in the kept store
// may be filed in sync_rows under kBenchBranch. The results of the key deletions are ignored,
// while a failed row deletion is reported.
void clear_floor(velto::store::Store& store) {
  for (const char* key : kFloorKeys) (void)store.kv_delete(key);
  auto locked = store.store_lock();
  must(locked.conn().execute("DELETE FROM sync_rows WHERE branch_id=?1", kBenchBranch).has_value(), "clean up");
}

// The clock is taken by reference. The callers declare it before the store, so it is destroyed
// after it.
std::shared_ptr<velto::store::Store> open_ledger(const benchmark::State& state, const velto::Clock& clock) {
  const std::string path = velto::bench::ledger_store(velto::bench::LedgerShape{static_cast<int>(state.range(0)), 500});
  auto store = velto::schema::open_store(path, clock);
  must(store.has_value(), "open the ledger store");
  return *store;
}

void BM_FloorView(benchmark::State& state) {
  velto::testing::ManualClock clock;
  auto store = open_ledger(state, clock);
  // The benchmark library may enter this function several times while it settles on an iteration
  // count. Each entry seeds and clears the floor anew, both outside the timed loop.
  seed_floor(*store);
  for (auto _ : state) {
    auto layout = velto::ledger_ops::floor_layout_view(*store, "dev-a");
    auto tickets = velto::tables::open_tickets_from_rows(*store, kBenchBranch);
    // 50 is the number of tickets seed_floor writes. The check keeps an empty or partial view from
    // passing as a fast one.
    must(layout.has_value() && tickets.size() == 50, "the floor view");
    benchmark::DoNotOptimize(layout);
    benchmark::DoNotOptimize(tickets);
  }
  clear_floor(*store);
}
BENCHMARK(BM_FloorView)->ArgName("orders")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_BareFloorReads(benchmark::State& state) {
  velto::testing::ManualClock clock;
  auto store = open_ledger(state, clock);
  seed_floor(*store);
  for (auto _ : state) {
    for (const char* key : kFloorKeys) {
      // The entry is unwrapped without a test, which relies on seed_floor having written each of
      // the keys in the list.
      auto text = store->kv_get(key);
      auto value = velto::json::parse(text.value().value());
      benchmark::DoNotOptimize(value);
    }
    auto rows = velto::store::sync_rows_read_type(*store, kBenchBranch, "open_ticket");
    must(rows.size() == 50, "the ticket rows");
    benchmark::DoNotOptimize(rows);
  }
  clear_floor(*store);
}
BENCHMARK(BM_BareFloorReads)->ArgName("orders")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The member order matters. The store is opened with the directory and the clock, so both must be
// built first, and since members are destroyed in reverse, the store goes before the directory and
// clock it was opened with.
struct ReapplyStore {
  velto::testing::ManualClock clock;
  velto::testing::TempDir dir;
  std::shared_ptr<velto::store::Store> store = velto::schema::open_store(dir.file("floor.db"), clock).value();

  ReapplyStore() {
    must(store->kv_set("floor:sections", sections_text()).has_value(), "sections");
    must(store->kv_set("floor:tables", tables_text()).has_value(), "tables");
    // All 200 commands go in through one transaction, and the first insert that fails ends the
    // loop and hands its error to the check below.
    auto done = velto::store::write_in_store_tx(*store, [](const velto::store::StoreLock& locked,
                                                            std::vector<std::string>&) -> velto::Result<void> {
      // There is one command per table, T0 to T199, so this count must not pass kTables. The
      // remainder of 3 gives 67 holds, 67 releases and 66 clears.
      for (int i = 0; i < 200; ++i) {
        velto::store::NewOutboxEntry e;
        const char* op = i % 3 == 0 ? "hold_table" : (i % 3 == 1 ? "release_table" : "clear_table");
        e.id = "cmd-" + std::to_string(i);
        e.op_type = op;
        // The id serves as idempotency key as well, and is unique because it contains i.
        e.idempotency_key = e.id;
        // The request has to suit the operation chosen above, so both use the same remainder: T6
        // is held with a party of 2, T7 is released with "bus" set, and T8 is cleared with an
        // empty request.
        e.payload = R"({"table_id":"T)" + std::to_string(i) + R"(","request":)" +
                    (i % 3 == 0 ? R"({"party_size":2,"seated_at":"2026-03-01T12:00:00Z"})"
                                : (i % 3 == 1 ? R"({"bus":true})" : "{}")) +
                    "}";
        e.event_at = "2026-03-01T12:00:00Z";
        if (auto r = velto::store::outbox_insert(locked, e); !r) return velto::fail(r.error());
      }
      return {};
    });
    must(done.has_value(), "the pending commands");
  }
};

void BM_ReapplyPending200(benchmark::State& state) {
  // The store is built once, and nothing puts the tables back between iterations. The first pass
  // meets the fresh cache, and later passes one that has already been through a pass.
  ReapplyStore s;
  for (auto _ : state) {
    auto r = velto::store::write_in_store_tx(*s.store, [](const velto::store::StoreLock& locked,
                                                           std::vector<std::string>&) {
      // The time passed is fixed, one hour after the event_at of the commands, so each iteration
      // gets the same input.
      return velto::tables::reapply_pending_floor_ops(locked, "2026-03-01T13:00:00Z");
    });
    must(r.has_value(), "reapply");
  }
}
BENCHMARK(BM_ReapplyPending200)->Unit(benchmark::kMicrosecond);

void BM_BareWriteBothEntries(benchmark::State& state) {
  ReapplyStore s;
  // The texts are built ahead of the loop, so only the write is timed. Using ReapplyStore gives
  // this arm the same database, pending commands included, as the pass it is compared with.
  const std::vector<velto::store::KvPair> pairs = {{"floor:sections", sections_text()},
                                                   {"floor:tables", tables_text()}};
  for (auto _ : state) must(s.store->kv_set_batch(pairs).has_value(), "write");
}
BENCHMARK(BM_BareWriteBothEntries)->Unit(benchmark::kMicrosecond);

// The least any pass over the cached list does: read the tables, parse them, write them back.
void BM_BareReadParseWriteTables(benchmark::State& state) {
  ReapplyStore s;
  for (auto _ : state) {
    auto r = velto::store::write_in_store_tx(*s.store, [](const velto::store::StoreLock& locked,
                                                           std::vector<std::string>&) -> velto::Result<void> {
      // Reading and writing on the locked connection keeps both inside the one transaction, as the
      // real pass does its work.
      auto text = velto::store::kv_value_on(locked.conn(), "floor:tables");
      if (!text) return velto::fail(text.error());
      auto value = velto::json::parse(text->value());
      must(value.has_value(), "parse");
      // The parsed value is printed again rather than the old text reused, so the cost of
      // serializing counts too.
      return velto::store::kv_set_on(locked.conn(), "floor:tables", velto::json::to_string(*value), "t");
    });
    must(r.has_value(), "write");
  }
}
BENCHMARK(BM_BareReadParseWriteTables)->Unit(benchmark::kMicrosecond);

}  // namespace
