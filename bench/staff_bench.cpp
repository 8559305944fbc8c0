// The staff-drink recording and the last item configuration beside their floors, in ledgers of
// 1,000 and 100,000 sales (copies of the seeded stores, so the shared files are never written):
// - record_staff_drink (the policy's gate, the pool, one immediate transaction that counts, judges
//   and writes) beside a bare transaction of the day's SUM(quantity) and the same inserts: at most
//   2x, and flat;
// - last_item_config for an item sold once among the newest 100 orders beside selecting the
//   newest 50 raw orders and parsing them: flat. Both orderings (julianday(created_at)) have no
//   index to walk, so each reads the whole order table: the query and its floor grow alike with
//   the ledger until an index on that expression exists.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/json/json.h"
#include "base/time/clock.h"
#include "base/uuid.h"
#include "bench/ledger_seed.h"
#include "core/cart/cart_lock.h"
#include "core/ledger/staff_drink.h"
#include "core/ledger_ops/last_item_config.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/schema/migrate.h"
#include "core/session/session.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_pool.h"
#include "core/store/store_tx.h"

namespace {

using velto::bench::LedgerShape;
using velto::bench::must;

// Measures two store operations, each paired with a bare version of its database work. bench_store
// opens one prepared copy per ledger size and keeps it for the whole process, so the benchmarks of
// a size share it, and rows written by the recording ones stay there for those that follow.
// teller() and bench_menu() supply the session and menu that the real operations need. kItem ties
// the set-up together: the pool allows it, one prepared sale contains it and the menu lists it.
constexpr const char* kItem = "b0000000-0000-4000-8000-00000000beef";

// The process id in the directory name keeps two benches running at once from writing to each
// other's copies.
std::filesystem::path scratch(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("velto-staff-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// A copy of the seeded store of `orders` sales, the pool on for the bench item, and 100 newer
// local sales, the 60th newest of which sold the item with a size.
velto::store::Store& bench_store(int orders) {
  static std::map<int, std::shared_ptr<velto::store::Store>> open;
  // A reference into the map, so assigning s below also fills the cache. The library may enter a
  // benchmark function several times while it settles on an iteration count, and the copy and
  // inserts must happen only once.
  auto& s = open[orders];
  if (s) return *s;
  const auto path = scratch("staff-" + std::to_string(orders) + ".db");
  // Process ids get reused, so a file from an earlier run may be in the way; without overwriting,
  // the copy would fail on it.
  std::filesystem::copy_file(velto::bench::ledger_store(LedgerShape{orders, 500}), path,
                             std::filesystem::copy_options::overwrite_existing);
  auto opened = velto::schema::open_store(path.string(), velto::SystemClock::instance());
  must(opened.has_value(), "open copy");
  s = std::move(*opened);
  // Each recording takes one drink from the day's allowance. A billion keeps the pool from running
  // out, however many iterations the library chooses.
  must(s->kv_set("cache:staff_pool_settings",
                 std::string(R"({"enabled":true,"daily_allowance":1000000000,"eligible_item_ids":[")") + kItem +
                     R"("]})")
           .has_value(),
       "pool");
  auto locked = s->store_lock();
  for (int i = 0; i < 100; ++i) {
    // Row 99 is the newest, so row 40 has 59 newer sales above it and is the 60th. That places it
    // outside the newest 50 but inside the newest 100, so a lookup that stopped after 50 would
    // miss it.
    const std::string line = i == 40 ? std::string(R"({"menu_item_id":")") + kItem + R"(","size_label":"Large"})"
                                     : R"({"menu_item_id":"other","size_label":"Large"})";
    char at[32];
    // One second apart, so the order is strict: row 40 gets 00:00:40 and row 99 gets 00:01:39. All
    // the rows share local_updated_at 0, which leaves created_at alone to order them.
    std::snprintf(at, sizeof at, "2030-01-01T00:%02d:%02dZ", i / 60, i % 60);
    must(locked.conn()
             .execute("INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, raw, "
                      "origin, local_updated_at) VALUES(?1, ?2, 't', 'completed', 'cash', ?3, ?4, 'local', 0)",
                      velto::Uuid::v4().to_string(), velto::bench::kBenchBranch, std::string(at),
                      R"({"items":[)" + line + "]}")
             .has_value(),
         "newest sales");
  }
  return *s;
}

velto::session::SessionSlot& teller() {
  static velto::session::SessionSlot slot;
  // The static's initialiser is used to run the sign-in once; later calls return the slot
  // untouched. The slot is static too, so an environment that refers to it cannot outlive it.
  static const bool signed_in = [] {
    velto::session::SessionState state;
    state.snapshot.user_id = "bench-teller";
    state.snapshot.branch_id = velto::bench::kBenchBranch;
    // The one capability granted is the one for recording staff drinks.
    state.authz = velto::session::AuthzGrants{.capabilities = {"orders.staff_drink.record"}};
    slot.set(state);
    return true;
  }();
  (void)signed_in;
  return slot;
}

std::shared_ptr<const velto::menu::SharedMenu> bench_menu() {
  velto::menu::SharedMenu m;
  m.locale = "en";
  velto::menu::MenuItemView item{.id = kItem, .name = "Latte"};
  // The label must equal the size_label in the prepared sale, since the last-configuration
  // benchmark expects "Large" back.
  item.sizes = {{.id = "s1", .label = "Large", .is_active = true}};
  m.items = {item};
  // The index is built from the items, so it has to run after they are set and before the menu is
  // frozen as const.
  velto::menu::index_menu_items(m);
  return std::make_shared<const velto::menu::SharedMenu>(std::move(m));
}

void BM_record_staff_drink(benchmark::State& state) {
  velto::store::Store& store = bench_store(static_cast<int>(state.range(0)));
  velto::cart::CartLock lock;
  velto::menu::MenuSlot slot;
  // Stores the menu under the generation the slot reports for "en", the same locale that the menu
  // and the environment below carry.
  slot.store(bench_menu(), slot.find("en").generation);
  const velto::staff::StaffEnv env{
      .cart = velto::cart::CartEnv{.lock = lock,
                                   .store = store,
                                   .session = teller(),
                                   .menu = slot,
                                   .menu_sources = velto::menu::MenuSources{.store = store},
                                   .locale = "en",
                                   .device_id = [] { return std::string("bench-device"); },
                                   .now = [] { return std::string(); }},
      .now = [] { return velto::DateTime::from_unix_millis(velto::SystemClock::instance().now_unix_millis()); }};
  const velto::staff::StaffDrinkInput input{.menu_item_id = kItem, .quantity = 1, .note = "Ali"};
  for (auto _ : state) {
    auto done = velto::staff::record_staff_drink(env, input, std::nullopt);
    // A refused or failed recording must not be timed as a quick success.
    must(done.has_value(), "record");
  }
}
BENCHMARK(BM_record_staff_drink)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_bare_staff_drink(benchmark::State& state) {
  velto::store::Store& store = bench_store(static_cast<int>(state.range(0)));
  const std::string date = "2030-01-01";
  for (auto _ : state) {
    // A fresh id for each pass: it names the row, the outbox entry and the idempotency key, so a
    // repeated one would clash with the entry before it.
    const std::string id = velto::Uuid::v4().to_string();
    velto::json::Value row{velto::json::Object{}};
    row.set("branch_id", velto::json::Value(velto::bench::kBenchBranch));
    row.set("business_date", velto::json::Value(date));
    row.set("id", velto::json::Value(id));
    row.set("quantity", velto::json::Value(std::int64_t{1}));
    row.set("recorded_at", velto::json::Value("2030-01-01T10:00:00+00:00"));
    velto::store::NewOutboxEntry item;
    item.id = "staff_drink:" + id;
    item.op_type = "record_staff_drink";
    item.idempotency_key = item.id;
    // The row travels inside the payload as the request, while the same row is also passed on its
    // own to the ledger below.
    item.payload = R"({"request":)" + velto::json::to_string(row) + R"(,"approval":null})";
    item.event_at = "2030-01-01T10:00:00+00:00";
    item.entity_type = "record_staff_drink";
    item.entity_id = id;
    // The count and the inserts share one transaction, as they do in the real recording, so the
    // floor pays for one commit per drink as well.
    auto done = velto::store::write_in_store_tx(
        store, [&](const velto::store::StoreLock& locked, std::vector<std::string>& views) -> velto::Result<void> {
          // SUM over no rows is NULL, and COALESCE turns it into the 0 that the first pass needs.
          // The branch and date match those set in the row above.
          auto used = locked.conn().query_one<std::int64_t>(
              "SELECT COALESCE(SUM(quantity), 0) FROM ledger_staff_drinks WHERE branch_id=?1 AND business_date=?2",
              velto::bench::kBenchBranch, date);
          if (!used) return velto::fail(velto::VeltoError::internal("db"));
          // The floor does not judge the count; this only marks it as used.
          benchmark::DoNotOptimize(*used);
          // Wraps the connection already locked, so the writes join this transaction instead of
          // opening another.
          const velto::ledger::LedgerConn db{locked.conn(), locked.clock()};
          if (auto r = velto::ledger::queue_staff_drink_op(db, item, row); !r) return velto::fail(std::move(r.error()));
          views.push_back("orders");
          return {};
        });
    must(done.has_value(), "bare");
  }
}
BENCHMARK(BM_bare_staff_drink)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_last_item_config(benchmark::State& state) {
  velto::store::Store& store = bench_store(static_cast<int>(state.range(0)));
  velto::menu::MenuSlot slot;
  slot.store(bench_menu(), slot.find("en").generation);
  const velto::menu::MenuSources sources{.store = store};
  for (auto _ : state) {
    auto config = velto::ledger_ops::last_item_config(store, slot, sources, kItem, "en");
    // Checking the summary shows that the 60th newest sale was found and its size matched to the
    // menu, not merely that the call succeeded.
    must(config.has_value() && config->summary == "Large", "last config");
  }
}
BENCHMARK(BM_last_item_config)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_newest_50_raw_orders(benchmark::State& state) {
  velto::store::Store& store = bench_store(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Taken afresh on each pass and held through the parsing as well as the query.
    auto locked = store.store_lock();
    auto raws = locked.conn().query_all<std::string>(
        "SELECT raw FROM ledger_orders ORDER BY julianday(created_at) DESC, local_updated_at DESC LIMIT 50");
    // The hundred prepared sales guarantee a full 50 rows at either ledger size, so the parsing
    // work is the same for both.
    must(raws.has_value() && raws->size() == 50, "newest");
    for (const std::string& raw : *raws) {
      auto parsed = velto::json::parse(raw);
      must(parsed.has_value(), "parse");
      benchmark::DoNotOptimize(parsed);
    }
  }
}
BENCHMARK(BM_newest_50_raw_orders)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
