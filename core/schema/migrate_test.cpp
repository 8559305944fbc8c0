/*
 * Builds SQLite stores at chosen schema versions, opens them with this build's schema and checks
 * the schema, the data and the reported outcome. Tests that start from an older store seed a
 * temporary file through write_store_at, whose connection goes out of scope before open_store runs
 * the remaining steps on the same file. Two dumps turn a schema into comparable text: master_text
 * keeps the wording of the statements for the golden file, schema_shape only the structure, for
 * comparing stores built along different paths. Once a store is open, its connection is reached
 * through store_lock, and the lock object is kept for as long as the connection is used.
 */
#include "core/schema/migrate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "api/models/tills.h"
#include "base/sqlite/transaction.h"
#include "core/store/kv.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"
#include "testing/test_data.h"

namespace velto::schema {
namespace {

using testing::ManualClock;
using testing::TempDir;

// Every object of the schema with its SQL, as sqlite_master holds it.
std::string master_text(sqlite::Connection& c) {
  // The order is fixed by type and then name, so the text does not depend on the order in which
  // objects were created. The sql column is read as optional because SQLite keeps NULL there for
  // the indexes it makes itself for PRIMARY KEY and UNIQUE constraints.
  auto rows = c.query_all<std::string, std::string, std::string, std::optional<std::string>>(
                   "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type DESC, name")
                  .value();
  std::string out;
  for (const auto& [type, name, table, sql] : rows) {
    out += "-- " + type + " " + name + " ON " + table + "\n" + sql.value_or("(made by SQLite)") + "\n";
  }
  return out;
}

// The schema as SQLite reads it (columns, types, constraints, defaults, keys, indexes), free of
// the wording of the statements that built it: a migrated store must equal a new one.
std::string schema_shape(sqlite::Connection& c) {
  std::string out;
  auto tables = c.query_all<std::string>("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name").value();
  for (const auto& t : tables) {
    out += "table " + t + "\n";
    // Columns are listed by cid, their position in the table, so a column that a migration adds in
    // another place than a new store has it counts as a difference. The name notnull is quoted
    // because it is also an SQL keyword.
    auto cols = c.query_all<std::string, std::string, std::int64_t, std::optional<std::string>, std::int64_t>(
                     "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid", t)
                    .value();
    for (const auto& [name, type, notnull, dflt, pk] : cols) {
      // pk is 0 outside the primary key and otherwise the column's place in it, counted from 1.
      // For the old kv table, k gives "k TEXT PK1" and v gives "v TEXT NOT NULL"; in id_map,
      // client_temp_id ends in PK2.
      out += "  " + name + " " + type + (notnull ? " NOT NULL" : "") + (dflt ? " DEFAULT " + *dflt : "") +
             (pk ? " PK" + std::to_string(pk) : "") + "\n";
    }
    auto fks = c.query_all<std::string, std::string, std::string, std::string, std::string>(
                    "SELECT \"from\", \"table\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?1)", t)
                   .value();
    for (const auto& [from, table, to, upd, del] : fks) {
      out += "  fk " + from + " -> " + table + "(" + to + ") update " + upd + " delete " + del + "\n";
    }
    // The list includes the indexes SQLite makes for PRIMARY KEY and UNIQUE constraints, so a lost
    // or added constraint of that kind shows up here as well.
    auto idx = c.query_all<std::string, std::int64_t>(
                    "SELECT name, \"unique\" FROM pragma_index_list(?1) ORDER BY name", t)
                   .value();
    for (const auto& [name, unique] : idx) {
      out += "  index " + name + (unique ? " unique" : "") + ":";
      // Filtering on key leaves out the extra columns SQLite appends to an index, such as the
      // rowid, and keeps the declared ones in order. A key that is an expression has no column
      // name and is written as "?".
      auto keys = c.query_all<std::optional<std::string>, std::int64_t>(
                       "SELECT name, desc FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno", name)
                      .value();
      for (const auto& [col, desc] : keys) out += " " + col.value_or("?") + (desc ? " DESC" : "");
      out += "\n";
    }
  }
  return out;
}

// Compares the stored SQL word for word, so even a rewording of a CREATE statement that leaves the
// structure alone fails here until the golden file is updated with it.
TEST(LedgerSchemaTest, NewStoreHasExactlyTheGoldenSchema) {
  ManualClock clock;
  auto store = open_store("", clock).value();
  auto locked = store->store_lock();
  EXPECT_EQ(store::read_user_version(locked.conn()).value(), kLedgerSchemaVersion);
  const std::string actual = master_text(locked.conn());
  const std::string expected = testing::read_test_file(testing::test_data_path("core/schema/testdata/schema_v11.sql"));
  // An expected text that is empty means the golden file could not be used, and stopping here
  // reports its path instead of a long diff against nothing.
  ASSERT_FALSE(expected.empty()) << "missing " << testing::test_data_path("core/schema/testdata/schema_v11.sql");
  EXPECT_EQ(actual, expected);
}

// A store remembers only how many steps it has run, so the position of a step is its identity.
// Inserting or swapping a step would make existing stores skip one body or run another twice; new
// steps belong at the end, together with a higher kLedgerSchemaVersion.
TEST(LedgerSchemaTest, StepTableIsTheElevenStepsInOrder) {
  std::vector<std::string_view> names;
  for (const auto& s : ledger_migration_steps()) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{
                       "migrate_v1_sync_streams", "migrate_v2_ledger_tables", "migrate_v3_report_caches",
                       "migrate_v4_move_ledger_rows", "migrate_v5_move_kv_caches", "migrate_v6_lan_authz_flags",
                       "migrate_v7_spot_views", "migrate_v8_staff_drinks", "migrate_v9_wenra_mirrors", "migrate_v10_orders_newest",
                       "migrate_v11_unconfirmed_rows"}));
}

// The base tables as the first builds made them: an outbox without the columns added later, and
// no peer_seq on sync_rows.
constexpr const char* kOldBuildBase = R"sql(
CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE blob (k TEXT PRIMARY KEY, v BLOB NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE id_map (entity_type TEXT NOT NULL, client_temp_id TEXT NOT NULL, server_id TEXT NOT NULL,
  PRIMARY KEY (entity_type, client_temp_id));
CREATE TABLE sync_cursors (stream TEXT PRIMARY KEY, last_server_seq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, op_type TEXT NOT NULL,
  idempotency_key TEXT NOT NULL, payload TEXT NOT NULL, event_at TEXT NOT NULL, enqueued_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending', attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT,
  server_id TEXT, depends_on_seq INTEGER);
CREATE INDEX outbox_status_seq ON outbox(status, seq);
CREATE TABLE sync_rows (type TEXT NOT NULL, id TEXT NOT NULL, branch_id TEXT NOT NULL, seq INTEGER NOT NULL,
  data TEXT NOT NULL, PRIMARY KEY (branch_id, type, id));
INSERT INTO kv VALUES ('keep', 'me', '2024-01-01T00:00:00+00:00');
INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status)
  VALUES ('q1', 'park_held_order', 'q1', '{}', 't', 't', 'pending');
INSERT INTO sync_rows VALUES ('menu_item', 'm1', 'B1', 7, '{}');
)sql";

// The outbox columns of the builds that ran step 4 (its conversion of queued commands reads them);
// store_open adds them to an older outbox before it migrates.
constexpr const char* kLaterOutboxColumns = R"sql(
ALTER TABLE outbox ADD COLUMN next_attempt_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN synced_at INTEGER;
ALTER TABLE outbox ADD COLUMN user_id TEXT;
ALTER TABLE outbox ADD COLUMN clock_offset_ms INTEGER;
ALTER TABLE outbox ADD COLUMN shift_id TEXT;
ALTER TABLE outbox ADD COLUMN till_id TEXT;
ALTER TABLE outbox ADD COLUMN device_id TEXT;
ALTER TABLE outbox ADD COLUMN entity_type TEXT;
ALTER TABLE outbox ADD COLUMN entity_id TEXT;
)sql";

// A store left by a build at `version`: the old base tables, then the steps that build had run.
void write_store_at(const std::string& path, int version, const char* extra_sql = "") {
  // Returns void because the ASSERT macros need that; a failed one ends this helper, not the test
  // that called it.
  ManualClock clock;
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write_create).value();
  ASSERT_TRUE(c.exec(kOldBuildBase));
  // Step 4 reads these columns and here runs without store_open, so they must exist before the
  // loop. Below version 4 they are left out on purpose: the later open then has to add them
  // itself.
  if (version >= 4) {
    ASSERT_TRUE(c.exec(kLaterOutboxColumns));
  }
  // Step k is element k - 1. Version 0 runs no step and leaves just the old base tables; version 5
  // runs elements 0 to 4.
  for (int k = 1; k <= version; ++k) {
    auto tx = sqlite::Transaction::begin(c).value();
    auto r = ledger_migration_steps()[static_cast<std::size_t>(k - 1)].run(c, clock);
    ASSERT_TRUE(r) << k << ": " << r.error().display();
    ASSERT_TRUE(tx.commit());
  }
  // Runs after the steps, so it can fill tables they created, and the steps already run never see
  // its rows. To test what step 4 does with a row, a test therefore seeds at version 3.
  auto extra = c.exec(extra_sql);
  ASSERT_TRUE(extra) << extra.error().message;
  // The step bodies are called directly here, not through the runner, so the version is set by
  // hand. Left at 0, the next open would start again from step 1.
  ASSERT_TRUE(c.set_user_version(version));
}

// Covers every starting point from 0 to 10, each in a fresh directory, and checks that the seeded
// rows survive along with the schema.
TEST(LedgerMigrationTest, StoresOfEveryEarlierVersionMigrateToTheSameSchema) {
  ManualClock clock;
  std::string fresh_shape;
  {
    auto fresh = open_store("", clock).value();
    auto locked = fresh->store_lock();
    fresh_shape = schema_shape(locked.conn());
  }
  for (int v = 0; v < kLedgerSchemaVersion; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    TempDir dir;
    const std::string path = dir.file("velto.db");
    write_store_at(path, v);
    auto opened = open_store(path, clock);
    ASSERT_TRUE(opened) << opened.error().display();
    auto& store = **opened;
    // The outcome holds the version found, the version reached and whether the store is newer than
    // this build. For v = 3 it is 3, 11, false.
    EXPECT_EQ(store.migration(), (store::MigrationOutcome{v, kLedgerSchemaVersion, false}));
    auto locked = store.store_lock();
    auto& c = locked.conn();
    EXPECT_EQ(schema_shape(c), fresh_shape);
    EXPECT_EQ(store::kv_value_on(c, "keep").value(), "me");
    // Row q1 was inserted before the column existed, so 0 is the column's default. Up to v = 3 the
    // open adds the column, from v = 4 the helper has done so.
    EXPECT_EQ(c.query_one<std::int64_t>("SELECT next_attempt_at FROM outbox WHERE id='q1'").value(), 0);
    EXPECT_EQ(c.query_one<std::int64_t>("SELECT seq FROM sync_rows WHERE id='m1'").value(), 7);
  }
}

// Makes step 6 fail on a store at version 5, looks at what is on disk, removes the obstacle and
// opens again.
TEST(LedgerMigrationTest, AFailedStepRollsBackAndTheNextOpenResumesThere) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  // Step 6 cannot create its table while an index holds the name.
  write_store_at(path, 5, "CREATE INDEX lan_authz_flags ON kv(updated_at);");

  auto failed = open_store(path, clock);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "internal: db: there is already an index named lan_authz_flags");
  {
    // A plain connection is used so that looking at the file does not start a migration. The block
    // ends its life before the store is opened again.
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write).value();
    EXPECT_EQ(store::read_user_version(c).value(), 5);
    // sqlite_master lists tables, views and indexes alike, so the count shows that no object with
    // this prefix exists after the failed run.
    EXPECT_EQ(c.query_one<std::int64_t>("SELECT count(*) FROM sqlite_master WHERE name LIKE 'ledger_spot%'").value(), 0);
    ASSERT_TRUE(c.exec("DROP INDEX lan_authz_flags"));
  }
  auto store = open_store(path, clock);
  ASSERT_TRUE(store) << store.error().display();
  // Starting from 5 shows that the committed steps were kept and not run a second time.
  EXPECT_EQ((*store)->migration(), (store::MigrationOutcome{5, kLedgerSchemaVersion, false}));
}

// SQLite rejects adding a column that is already there. The store is at version 0 yet has
// peer_seq, so step 1 has to accept the column as it stands or the open would fail.
TEST(LedgerMigrationTest, StepOneTakesAnExistingPeerSeqColumnAsDone) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  write_store_at(path, 0, "ALTER TABLE sync_rows ADD COLUMN peer_seq INTEGER;");
  auto store = open_store(path, clock);
  ASSERT_TRUE(store) << store.error().display();
  EXPECT_EQ((*store)->migration(), (store::MigrationOutcome{0, kLedgerSchemaVersion, false}));
}

// A till force-closed under an older build kept no close time in its row, so the retention pass
// dated it by its opening: the next open dates it by its forced close, and leaves every other till.
TEST(LedgerMigrationTest, AnOpenDatesAForceClosedTillByItsForcedClose) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  // The store is already at the current version, so no numbered step runs and the dating must come
  // from the open itself. Besides the till to be dated, the rows hold one with its own close time,
  // one still open and one whose raw is not JSON; the first two of these also carry
  // force_closed_at, which must not be used.
  write_store_at(path, kLedgerSchemaVersion, R"sql(
    INSERT INTO ledger_tills(id, branch_id, teller_id, status, opened_at, closed_at, raw, origin, local_updated_at) VALUES
      ('forced', 'B1', 'U1', 'force_closed', '2026-01-01T07:30:00Z', NULL,
       '{"status":"force_closed","opened_at":"2026-01-01T07:30:00Z","force_closed_at":"2027-01-04T16:00:00+00:00"}', 'server', 0),
      ('closed', 'B1', 'U1', 'closed', '2026-01-01T07:30:00Z', '2026-01-01T17:00:00Z',
       '{"status":"closed","closed_at":"2026-01-01T17:00:00Z","force_closed_at":"2027-01-04T16:00:00+00:00"}', 'server', 0),
      ('open', 'B1', 'U1', 'open', '2026-01-01T07:30:00Z', NULL, '{"force_closed_at":"2027-01-04T16:00:00+00:00"}', 'server', 0),
      ('unread', 'B1', 'U1', 'force_closed', '2026-01-01T07:30:00Z', NULL, 'not json', 'server', 0);
  )sql");
  auto store = open_store(path, clock).value();
  auto locked = store->store_lock();
  auto rows = locked.conn()
                  .query_all<std::string, std::optional<std::string>>("SELECT id, closed_at FROM ledger_tills ORDER BY id")
                  .value();
  using Row = std::tuple<std::string, std::optional<std::string>>;
  EXPECT_EQ(rows, (std::vector<Row>{{"closed", "2026-01-01T17:00:00Z"},
                                    {"forced", "2027-01-04T16:00:00+00:00"},
                                    {"open", std::nullopt},
                                    {"unread", std::nullopt}}));
}

TEST(LedgerMigrationTest, StepFourOpensSyncWindowsFromTheLastFullPull) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  // Version 3 makes step 4 the first to run on the open. The keys cover a plain branch, one with
  // the prefix doubled, and one whose value is no time.
  write_store_at(path, 3, R"sql(
    INSERT INTO kv VALUES ('sync:last_full_at:B1', '2024-03-10T08:00:00Z', 't');
    INSERT INTO kv VALUES ('sync:last_full_at:sync:last_full_at:B2', '2024-03-10 10:30:00.5+02:00', 't');
    INSERT INTO kv VALUES ('sync:last_full_at:B3', 'not a time', 't');
  )sql");
  auto store = open_store(path, clock).value();
  auto locked = store->store_lock();
  auto rows = locked.conn()
                  .query_all<std::string, std::string, std::string, std::string>(
                      "SELECT stream, scope_key, state, window_from FROM sync_streams ORDER BY stream")
                  .value();
  using Row = std::tuple<std::string, std::string, std::string, std::string>;
  // The window starts two days before the last full pull, written in UTC. For B2, 10:30:00.5 at
  // +02:00 is 08:30:00.5 UTC on 10 March, which gives 08:30:00.500 on 8 March; the doubled prefix
  // is stripped down to B2. B3 gets no stream, and its bad value does not fail the step.
  EXPECT_EQ(rows, (std::vector<Row>{{"branch:B1", "B1", "bootstrapping", "2024-03-08T08:00:00+00:00"},
                                    {"branch:B2", "B2", "bootstrapping", "2024-03-08T08:30:00.500+00:00"}}));
  // Step 4 only reads the old key, which is still there after the migration.
  EXPECT_TRUE(store::kv_value_on(locked.conn(), "sync:last_full_at:B1").value().has_value());
}

TEST(LedgerMigrationTest, StepFiveDropsTheCachesTheLedgerReplaced) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  // The keys sit close to the line between dropped and kept: of the two under cache:kds: only the
  // board goes, and cache:tillsX goes although it has a suffix.
  write_store_at(path, 4, R"sql(
    INSERT INTO kv VALUES ('cache:order:o1', '{}', 't'), ('cache:delivery:list', '[]', 't'),
      ('cache:bookings:arrivals', '[]', 't'), ('cache:kds:lan', 'x', 't'), ('cache:kds:board', 'x', 't'),
      ('cache:loyalty_settings', '{}', 't'), ('cache:tillsX', '1', 't');
  )sql");
  auto store = open_store(path, clock).value();
  std::vector<std::string> keys;
  // Kept in a local because a range-for directly over value() of a temporary Result could read a
  // vector already destroyed, before C++23 extended such lifetimes.
  const auto pairs = store->kv_scan_prefix("cache:").value();
  for (const auto& [k, v] : pairs) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"cache:kds:lan", "cache:loyalty_settings"}));
}

// A cached report is moved only when it reads as a till report; an entry holding some other
// object gives way to the other entry of the till, in either order.
TEST(LedgerMigrationTest, StepFiveMovesOnlyCachedValuesThatReadAsTillReports) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  // An older build's report: its till under "shift", without the fields later builds added.
  auto report = [](int expected_cash) {
    // The expected cash is the one value that varies, so it later tells which cached entry was
    // moved. The text contains no single quote and can be placed in an SQL literal as it is.
    return R"({"shift":{"branch_id":"11111111-1111-4111-8111-111111111111","id":"55555555-5555-4555-8555-555555555555",)"
           R"("opened_at":"2024-03-01T09:00:00Z","opening_cash":5000,"opening_cash_was_edited":false,"status":"closed",)"
           R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona"},"cash_adjustments":0,)"
           R"("cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,"cash_movements_out":0,"cash_tips":0,)"
           R"("expected_cash":)" +
           std::to_string(expected_cash) +
           R"(,"net_payments":0,"non_cash_tips":0,"payment_summary":[],"printed_at":"2024-03-01T20:00:00Z",)"
           R"("safe_drops":0,"total_payments":0,"total_tips":0,"voided_amount":0})";
  };
  // T1 has a useless till report entry and falls back to its shift report, 101. T2 holds an array
  // whose first element is no report, and the second, 202, is still found. T3 has nothing readable
  // in either entry and must end up without a row.
  write_store_at(path, 4,
                 ("INSERT INTO kv VALUES ('cache:till_report:T1', '{\"summary\":\"not a report\"}', 't'),"
                  " ('cache:shift_report:T1', '" + report(101) + "', 't'),"
                  " ('cache:till_report:T2', '[{\"x\":1}, " + report(202) + "]', 't'),"
                  " ('cache:shift_report:T2', '{\"x\":1}', 't'),"
                  " ('cache:till_report:T3', '{\"x\":1}', 't'), ('cache:shift_report:T3', '[]', 't');")
                     .c_str());
  auto store = open_store(path, clock).value();
  auto locked = store->store_lock();
  auto rows = locked.conn().query_all<std::string, std::string>("SELECT till_id, raw FROM till_reports ORDER BY till_id").value();
  // An ASSERT, since the loop and the comparison below mean something only when T1 and T2, and not
  // T3, have rows.
  ASSERT_EQ(rows.size(), 2u);
  std::vector<std::int64_t> cash;
  for (const auto& [till, raw] : rows) {
    auto read = json::from_json<api::TillReportResponse>(raw);
    ASSERT_TRUE(read) << till << ": " << raw;
    // The cached reports carry no verification field, so legacy is what a till moved from the old
    // caches reads as.
    EXPECT_EQ(read->till.verification, api::TillVerification::legacy);
    cash.push_back(read->expected_cash);
  }
  EXPECT_EQ(cash, (std::vector<std::int64_t>{101, 202}));
}

// Calls the runner on a bare connection, without store_open. The base tables and the later outbox
// columns must therefore be created by hand before the first run.
TEST(LedgerMigrationTest, RunnerReportsVersionsAndLeavesANewerStoreAlone) {
  ManualClock clock;
  auto c = sqlite::Connection::open("", sqlite::OpenMode::read_write_create).value();
  ASSERT_TRUE(c.exec(kOldBuildBase));
  ASSERT_TRUE(c.exec(kLaterOutboxColumns));
  EXPECT_EQ(run_ledger_migrations(c, clock).value(), (store::MigrationOutcome{0, kLedgerSchemaVersion, false}));
  // A second run finds version 11 and reports it as both start and end, so running the migrations
  // again is not an error.
  EXPECT_EQ(run_ledger_migrations(c, clock).value(), (store::MigrationOutcome{kLedgerSchemaVersion, kLedgerSchemaVersion, false}));
  // 12 is one above this build's 11. The runner then reports 12 as both versions with the newer
  // flag set, and does not lower the number.
  ASSERT_TRUE(c.set_user_version(12));
  EXPECT_EQ(run_ledger_migrations(c, clock).value(), (store::MigrationOutcome{12, 12, true}));
}

}  // namespace
}  // namespace velto::schema
