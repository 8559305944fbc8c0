// Opening a store of a build older than the ledger: store_open on a version-3 file whose tills,
// orders and cash movements live in key-value caches and whose sales wait in the outbox. The
// upgrade runs once, inside core_new, and blocks it. Beside it, the baseline: store_open on the
// same file without the legacy data, plus the bare INSERTs of the same ledger rows in one
// transaction.
//
// Sizes: N cached orders in lists of 100 per till, N / 10 cached cash movements, N / 10 queued
// sales (each decoded and projected).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "core/schema/migrate.h"
#include "api/models/queued_commands.h"
#include "core/store/store.h"
#include "testing/temp_dir.h"

namespace {

// A function-local static, so the folder is created on first use and stays until the process
// exits; the cached template paths in template_file rely on that.
velto::testing::TempDir& dir() {
  static velto::testing::TempDir d;
  return d;
}

// Aborts the whole process, so a step that failed cannot end up behind a reported timing.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

// Later inserts into kv are positional, so its three columns must stay in the order key, value,
// timestamp.
constexpr const char* kBase = R"sql(
CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, op_type TEXT NOT NULL,
  idempotency_key TEXT NOT NULL, payload TEXT NOT NULL, event_at TEXT NOT NULL, enqueued_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending', attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT,
  server_id TEXT, depends_on_seq INTEGER, next_attempt_at INTEGER NOT NULL DEFAULT 0, synced_at INTEGER,
  user_id TEXT, clock_offset_ms INTEGER, shift_id TEXT, till_id TEXT, device_id TEXT, entity_type TEXT,
  entity_id TEXT);
CREATE TABLE sync_rows (type TEXT NOT NULL, id TEXT NOT NULL, branch_id TEXT NOT NULL, seq INTEGER NOT NULL,
  data TEXT NOT NULL, PRIMARY KEY (branch_id, type, id));
INSERT INTO kv VALUES ('device_config', '{"branch_id":"00000000-0000-4000-8000-0000000000b1"}', 't');
INSERT INTO kv VALUES ('catalog:payment_methods', '[{"id":"00000000-0000-4000-8000-000000000001","name":"cash","is_cash":true}]', 't');
)sql";

// The kind fills three digits of the fourth group and n the twelve of the last, so ids of
// different kinds cannot collide: uuid(1, 0) is 00000000-0000-4000-8001-000000000000. The 36
// characters and the terminator fit the buffer.
std::string uuid(int kind, int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8%03d-%012d", kind, n);
  return buf;
}

// A version-3 file at `path`, with the legacy data of size n when `legacy`.
void write_v3_store(const std::string& path, int n, bool legacy) {
  auto c = velto::sqlite::Connection::open(path, velto::sqlite::OpenMode::read_write_create);
  must(c.has_value(), "open template");
  must(c->exec(kBase).has_value(), "base");
  for (int k = 1; k <= 3; ++k) {
    // The steps are indexed from zero, so k = 1 to 3 runs entries 0 to 2 in order on top of the
    // base tables. Running more would leave the file ahead of the version number written at the
    // end.
    must(velto::schema::ledger_migration_steps()[static_cast<std::size_t>(k - 1)]
             .run(*c, velto::SystemClock::instance())
             .has_value(),
         "steps");
  }
  if (legacy) {
    auto tx = velto::sqlite::Transaction::begin(*c);
    must(tx.has_value(), "tx");
    // Rounds up, so a remainder gets a shorter list of its own: 1000 orders give 10 tills, 1050
    // give 11 with 50 orders in the last.
    const int tills = (n + 99) / 100;
    for (int t = 0; t < tills; ++t) {
      std::string list = "[";
      for (int i = t * 100; i < std::min(n, (t + 1) * 100); ++i) {
        // The list starts as a lone bracket, so a size above 1 means an element is already there
        // and a comma is due.
        if (list.size() > 1) list += ",";
        list += R"({"id":"srv-o)" + std::to_string(i) + R"(","order_number":)" + std::to_string(i) +
                R"(,"subtotal_minor":1000,"tax_minor":140,"total_minor":1140,"payment_label":"cash","status":"completed",)"
                R"("created_at":"2024-03-08T09:00:00Z","teller_name":"Karim","order_type":"takeaway","order_ref":"R-)" +
                std::to_string(i) + R"(","display_number":"K7-1"})";
      }
      list += "]";
      must(c->execute("INSERT INTO kv VALUES (?1, ?2, 't')", "cache:till_orders:" + uuid(1, t), list).has_value(),
           "orders");
    }
    // All cash movements go under the first till's key, uuid(1, 0), in one array; with n below 10
    // it is an empty but valid array.
    std::string cash = "[";
    for (int i = 0; i < n / 10; ++i) {
      if (cash.size() > 1) cash += ",";
      cash += R"({"id":"srv-c)" + std::to_string(i) +
              R"(","amount_minor":-300,"kind":"pay_out","created_at":"2024-03-08T11:00:00Z"})";
    }
    cash += "]";
    must(c->execute("INSERT INTO kv VALUES (?1, ?2, 't')", "cache:cash:" + uuid(1, 0), cash).has_value(), "cash");
    for (int i = 0; i < n / 10; ++i) {
      // Kind 2 keeps the queued sales' ids apart from the till ids, which are kind 1.
      const std::string id = uuid(2, i);
      const std::string payload =
          R"({"request":{"branch_id":"00000000-0000-4000-8000-0000000000b1","till_id":")" + uuid(1, 0) +
          R"(","payment_method":"cash","total_amount":1140,"items":[{"menu_item_id":)"
          R"("00000000-0000-4000-8000-0000000000e1","quantity":1,"unit_price":1140}]},)"
          R"("device":{"device_id":"d","device_code":"K7","verification":null,"order_number":)" +
          std::to_string(i) + "}}";
      // Checked while the template is built: a payload that did not decode would change the work
      // the timed upgrade does, so the run stops here.
      must(velto::api::decode_create_order_payload(payload).has_value(), "a queued sale that decodes");
      // The id doubles as the idempotency key, and the columns left out take their defaults, so
      // each sale is pending with no attempts.
      must(c->execute("INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, till_id) "
                      "VALUES (?1, 'create_order', ?1, ?2, '2024-03-10T07:00:00Z', 't', ?3)",
                      id, payload, uuid(1, 0))
               .has_value(),
           "queue");
    }
    must(tx->commit().has_value(), "commit");
  }
  // Set for both templates, with or without legacy data, and only after the rows are committed.
  // The upgrade benchmark checks that the store reports this number as its starting version.
  must(c->set_user_version(3).has_value(), "version");
}

const std::string& template_file(int n, bool legacy) {
  // The benchmark library may call a benchmark function several times while it settles the
  // iteration count, so each template is built once per size and kind. References into a std::map
  // survive later insertions, which makes returning one sound.
  static std::map<std::pair<int, bool>, std::string> made;
  auto& path = made[{n, legacy}];
  if (path.empty()) {
    path = dir().file("template-" + std::to_string(n) + (legacy ? "-legacy" : "-empty") + ".db");
    write_v3_store(path, n, legacy);
  }
  return path;
}

// Round numbers restart at 0 in each benchmark call and both benchmarks share the run names, hence
// the overwrite. Only the main database file is copied, so a template must have nothing left in a
// -wal file.
std::string fresh_copy(const std::string& from, int round) {
  const std::string to = dir().file("run-" + std::to_string(round) + ".db");
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

void BM_UpgradeLegacyStore(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& from = template_file(n, true);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = fresh_copy(from, round++);
    state.ResumeTiming();
    auto store = velto::schema::open_store(path, velto::SystemClock::instance());
    // Comparing the starting version proves that the timed open really met a version-3 file.
    must(store.has_value() && (*store)->migration().from_version == 3, "upgrade");
    state.PauseTiming();
    // Drops the store before its files are deleted, outside the timing. The -wal and -shm files
    // must go too, since a later copy can reuse the name and SQLite would pair it with the stale
    // files.
    store->reset();
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    state.ResumeTiming();
  }
  // Orders plus a tenth each of cash movements and queued sales: 1000 gives 1200 items.
  state.SetItemsProcessed(state.iterations() * (n + n / 5));
}

// The same ledger rows written bare: the order rows of the lists, the cash rows, and the queued
// sales with one payment leg each.
void BM_BaselineOpenAndBareInserts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& from = template_file(n, false);
  const std::string raw(400, 'x');
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = fresh_copy(from, round++);
    state.ResumeTiming();
    auto store = velto::schema::open_store(path, velto::SystemClock::instance());
    must(store.has_value(), "open");
    {
      // The lock and the transaction live in this inner block, so both are gone before the store
      // is reset below.
      auto locked = (*store)->store_lock();
      auto& c = locked.conn();
      auto tx = velto::sqlite::Transaction::begin(c);
      must(tx.has_value(), "tx");
      // The first n rows stand for the cached orders and the rest for the queued sales: with n =
      // 1000, o0 to o999 and then o1000 to o1099, the only ones given a payment leg.
      for (int i = 0; i < n + n / 10; ++i) {
        must(c.execute("INSERT INTO ledger_orders(okey, server_id, branch_id, till_id, status, payment_method,"
                       " total_amount, created_at, raw, origin, local_updated_at) VALUES(?1, ?1, 'B1', 'T1',"
                       " 'completed', 'cash', 1140, '2024-03-08T09:00:00Z', ?2, 'server', 0)",
                       "o" + std::to_string(i), raw)
                 .has_value(),
             "order");
        if (i >= n) {
          must(c.execute("INSERT INTO ledger_payments(okey, idx, method, amount, is_cash) VALUES(?1, 0, 'cash', 1140, 1)",
                         "o" + std::to_string(i))
                   .has_value(),
               "leg");
        }
      }
      for (int i = 0; i < n / 10; ++i) {
        must(c.execute("INSERT INTO ledger_cash(ckey, server_id, till_id, amount, kind, created_at, raw, origin,"
                       " local_updated_at) VALUES(?1, ?1, 'T1', -300, 'pay_out', '2024-03-08T11:00:00Z', ?2, 'server', 0)",
                       "c" + std::to_string(i), raw)
                 .has_value(),
             "cash");
      }
      // The commit falls inside the timed part, so the baseline includes the cost of making the
      // rows durable.
      must(tx->commit().has_value(), "commit");
    }
    state.PauseTiming();
    store->reset();
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    state.ResumeTiming();
  }
  // The same item count as the upgrade, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * (n + n / 5));
}

BENCHMARK(BM_UpgradeLegacyStore)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineOpenAndBareInserts)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
