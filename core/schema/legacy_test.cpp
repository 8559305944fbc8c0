#include "core/schema/legacy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/core_test_fixture.h"
#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"
#include "testing/test_data.h"

namespace velto::schema {
namespace {

using velto::testing::ManualClock;
using velto::testing::ManualSleeper;
using velto::testing::TempDir;

// A store as an older build left it: the script's tables and rows, then the schema steps that
// build had run, and its version.
void build_store(const std::string& path, const std::string& script_name, int version) {
  const std::string script = testing::read_test_file(testing::test_data_path("core/schema/testdata/" + std::string(script_name)));
  ASSERT_FALSE(script.empty()) << "missing " << testing::test_data_path("core/schema/testdata/" + std::string(script_name));
  ManualClock clock;
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write_create).value();
  auto made = c.exec(script);
  ASSERT_TRUE(made) << made.error().message;
  for (int k = 1; k <= version; ++k) {
    auto tx = sqlite::Transaction::begin(c).value();
    auto r = ledger_migration_steps()[static_cast<std::size_t>(k - 1)].run(c, clock);
    ASSERT_TRUE(r) << k << ": " << r.error().display();
    ASSERT_TRUE(tx.commit());
  }
  ASSERT_TRUE(c.set_user_version(version));
}

// Every row of a table, columns in table order, each value as SQL's quote() writes it.
void dump_table(sqlite::Connection& c, std::string& out, const std::string& table, const std::string& order_by,
                const std::string& columns = "", const std::string& where = "") {
  std::vector<std::string> cols;
  if (columns.empty()) {
    cols = c.query_all<std::string>("SELECT name FROM pragma_table_info(?1) ORDER BY cid", table).value();
  } else {
    std::stringstream ss(columns);
    for (std::string col; std::getline(ss, col, ',');) cols.push_back(col);
  }
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (i > 0) select += " || ' | ' || ";
    select += "quote(" + cols[i] + ")";
  }
  select += " FROM " + table + (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order_by;
  out += "-- " + table + "\n";
  const auto lines = c.query_all<std::string>(select).value();
  for (const std::string& line : lines) out += line + "\n";
}

// What the upgrade must leave: the ledger and its report caches, the sync streams, what stays in
// sync_rows, the queue with its entity stamps, and which legacy key-value entries remain.
// (queue_text checks that the queued commands themselves are untouched.)
std::string ledger_dump(sqlite::Connection& c) {
  std::string out;
  out += "-- user_version " + std::to_string(c.user_version().value()) + "\n";
  dump_table(c, out, "ledger_tills", "id");
  dump_table(c, out, "ledger_orders", "okey");
  dump_table(c, out, "ledger_payments", "okey, idx");
  dump_table(c, out, "ledger_cash", "ckey");
  dump_table(c, out, "ledger_refunds", "rkey");
  dump_table(c, out, "order_details", "order_id");
  dump_table(c, out, "till_reports", "till_id");
  dump_table(c, out, "sync_streams", "stream");
  dump_table(c, out, "sync_rows", "type, id", "type,id,branch_id,seq,data");
  dump_table(c, out, "outbox", "seq", "seq,id,op_type,status,depends_on_seq,till_id,entity_type,entity_id");
  dump_table(c, out, "kv", "k", "k",
             "k LIKE 'cache:%' OR k LIKE 'till:rec:%' OR k LIKE 'sync:%' OR k IN ('device_config', "
             "'catalog:payment_methods', 'offline_auth_bundle')");
  return out;
}

// The queued commands without their entity stamps.
std::string queue_text(const std::string& path) {
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_only).value();
  std::string out;
  dump_table(c, out, "outbox", "seq",
             "seq,id,op_type,idempotency_key,payload,event_at,status,attempts,depends_on_seq,user_id,till_id");
  return out;
}

std::string ledger_dump_of(const std::string& path) {
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_only).value();
  return ledger_dump(c);
}

// Compares with the committed golden text; VELTO_UPDATE_GOLDEN=1 rewrites it instead.
void expect_golden(const std::string& actual, const std::string& name) {
  const std::string relative = "core/schema/testdata/" + name;
  const std::string expected = testing::golden_text(relative, actual);
  ASSERT_FALSE(expected.empty()) << "missing " << relative;
  EXPECT_EQ(actual, expected);
}

TEST(LegacyUpgradeTest, AStoreAtVersion3OpensWithEveryRecordInTheLedgerAndTheCachesGone) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  build_store(path, "legacy_v3.sql", 3);
  const std::string queue_before = queue_text(path);
  {
    auto store = open_store(path, clock);
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_EQ((*store)->migration(), (store::MigrationOutcome{3, kLedgerSchemaVersion, false}));
  }
  expect_golden(ledger_dump_of(path), "legacy_v3.golden");
  // An item an earlier build left on its way is waiting again (nothing is on its way at a start).
  std::string waiting = queue_before;
  for (std::size_t at; (at = waiting.find("'inflight'")) != std::string::npos;) waiting.replace(at, 10, "'pending'");
  EXPECT_EQ(queue_text(path), waiting);
}

TEST(LegacyUpgradeTest, AStoreAtVersion0OpensThroughTheCoreWithEveryRecordInTheLedger) {
  TempDir dir;
  ManualClock clock;
  ManualSleeper sleeper{clock};
  const std::string path = dir.file("velto.db");
  build_store(path, "legacy_v0.sql", 0);
  {
    auto core = velto::test::make_test_core(clock, sleeper, {.db_path = path, .app_version = "1.2.3"});
    ASSERT_TRUE(core) << core.error().display();
    EXPECT_EQ((*core)->store().migration(), (store::MigrationOutcome{0, kLedgerSchemaVersion, false}));
  }
  expect_golden(ledger_dump_of(path), "legacy_v0.golden");
}

// The step's data as it stands after `steps` on the version-3 store (with the one-time rewrite of
// queued till items that every open runs first).
std::string dump_after_steps(const std::string& path, int last_step) {
  ManualClock clock;
  build_store(path, "legacy_v3.sql", 3);
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write).value();
  // As store_open's schema statements leave it before it migrates: an item an earlier build left on
  // its way is waiting again.
  EXPECT_TRUE(c.exec("UPDATE outbox SET status='pending' WHERE status='inflight'"));
  EXPECT_TRUE(store::migrate_outbox_tills_v1(c, clock));
  for (int k = 4; k <= last_step; ++k) {
    auto tx = sqlite::Transaction::begin(c).value();
    auto r = ledger_migration_steps()[static_cast<std::size_t>(k - 1)].run(c, clock);
    EXPECT_TRUE(r) << k << ": " << r.error().display();
    EXPECT_TRUE(c.set_user_version(k));
    EXPECT_TRUE(tx.commit());
  }
  return ledger_dump(c);
}

TEST(LegacyUpgradeTest, AFailingConversionLeavesTheStoreAsItWasAndTheNextOpenCompletes) {
  TempDir dir;
  ManualClock clock;
  // What a failed open may leave: the store before step 4, or after step 4, or after step 5
  // (steps 6 to 9 move no data).
  std::map<std::int64_t, std::string> allowed;
  allowed[3] = dump_after_steps(dir.file("ref3.db"), 3);
  allowed[4] = dump_after_steps(dir.file("ref4.db"), 4);
  allowed[5] = dump_after_steps(dir.file("ref5.db"), 5);

  const std::string path = dir.file("velto.db");
  build_store(path, "legacy_v3.sql", 3);
  std::set<std::int64_t> failed_at;
  // The interrupt strikes after more and more of the work, from the first statement of step 4
  // through every conversion and step 5, until the data moves are done.
  for (std::uint32_t budget = 0;; ++budget) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    auto store = open_store_with_fault(path, clock, store::StoreFaultMode::interrupt, budget);
    if (store) break;
    EXPECT_EQ(store.error().display(), "internal: db: interrupted");
    const std::string dump = ledger_dump_of(path);
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_only).value();
    const std::int64_t version = c.user_version().value();
    const std::int64_t data_version = std::min<std::int64_t>(version, 5);
    ASSERT_TRUE(allowed.contains(data_version)) << version;
    const std::string& want = allowed[data_version];
    // The version line differs for 6 to 8; the data may not.
    EXPECT_EQ(dump.substr(dump.find('\n')), want.substr(want.find('\n')));
    failed_at.insert(version);
    if (version >= 5) break;
  }
  EXPECT_TRUE(failed_at.contains(3));
  EXPECT_TRUE(failed_at.contains(4));
  {
    auto store = open_store(path, clock);
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_EQ((*store)->migration().to_version, schema::kLedgerSchemaVersion);
  }
  expect_golden(ledger_dump_of(path), "legacy_v3.golden");
}

TEST(LegacyUpgradeTest, ConvertingAgainAddsNothing) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  const std::string once = dump_after_steps(path, 4);
  // The caches are still there after step 4: convert them, and the queue, a second time.
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write).value();
  auto tx = sqlite::Transaction::begin(c).value();
  const ledger::LedgerConn db{c, clock};
  ASSERT_TRUE(migrate_till_cache_rows(db));
  ASSERT_TRUE(convert_legacy_kv_caches(db, "00000000-0000-4000-8000-0000000000b1"));
  const std::vector<menu::CachedPaymentMethod> methods;
  ASSERT_TRUE(convert_legacy_order_rows(db, "00000000-0000-4000-8000-0000000000b1", methods, TellerNames{}));
  ASSERT_TRUE(tx.commit());
  EXPECT_EQ(ledger_dump(c), once);
}

TEST(LegacyReadersTest, CachedListsReadLeniently) {
  struct Case {
    const char* text;
    const char* list;  // the elements as one JSON array
  };
  const Case cases[] = {
      {"[1, {\"a\": 2}]", "[1,{\"a\":2}]"},
      {" \t\r\n{\"id\":\"x\"}\n", "[{\"id\":\"x\"}]"},
      {"\"text\"", "[\"text\"]"},
      {"null", "[]"},
      {"", "[]"},
      {"not json", "[]"},
      {"[1] [2]", "[]"},
      {"[[]]", "[[]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json::to_string(json::Value(legacy_json_list(c.text))), c.list);
  }
  EXPECT_EQ(strip_key_prefix("cache:cash:cache:cash:T1", "cache:cash:"), "T1");
  EXPECT_EQ(strip_key_prefix("cache:cash:", "cache:cash:"), "");
}

TEST(LegacyReadersTest, CachedTicketBills) {
  struct Case {
    const char* ticket;
    ledger::TicketBillView bill;
  };
  const Case cases[] = {
      // The bill's total: its other amounts count.
      {R"({"subtotal":1,"bill":{"subtotal":3000,"discount_amount":100,"service_charge_amount":300,"tax_amount":420,
          "total":3620,"tax_rate":0.14,"service_charge_rate":0.1,"tax_inclusive":true,"service_charge_taxable":false}})",
       {3000, 100, 300, 420, 3620, 0.14, 0.1, true, false, 0}},
      // No total in the bill: the ticket's subtotal is the total, and no other amount counts.
      {R"({"subtotal":900,"bill":{"subtotal":800,"tax_amount":50,"total":"950","tax_rate":"x"}})",
       {800, 0, 0, 0, 900, 0.0, 0.0, false, true, 0}},
      // No bill at all.
      {R"({"subtotal":700})", {700, 0, 0, 0, 700, 0.0, 0.0, false, true, 0}},
      {R"({"subtotal":7.5})", {0, 0, 0, 0, 0, 0.0, 0.0, false, true, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticket);
    EXPECT_EQ(cached_ticket_bill(json::parse(c.ticket).value()), c.bill);
  }
}

}  // namespace
}  // namespace velto::schema
