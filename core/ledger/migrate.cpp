/*
 * Brings a store's schema up to `kLedgerSchemaVersion`, one numbered step at a time, with SQLite's
 * `user_version` as the record of how far it has come. `run_ledger_migrations` reads that number
 * and runs each later step from `kSteps` in a transaction of its own, which also sets the new
 * number. Most steps only create tables; steps 4 and 5 look for older data first and fail rather
 * than lose it. The steps build on each other (step 4 writes to a table that step 1 creates), so
 * their order in the table matters.
 */
#include "core/ledger/migrate.h"

#include <array>
#include <map>
#include <string>

#include "base/sqlite/transaction.h"
#include "base/time/datetime.h"
#include "core/store/kv.h"

namespace velto {

namespace {

VeltoError db_error(const sqlite::DbError& e) { return sqlite::to_velto_error(e); }

// Runs several statements given as one text. An error part-way leaves the earlier statements done
// until the transaction around them is rolled back, so it has to be called inside one.
Result<void> exec_batch(sqlite::Connection& conn, std::string_view sql) {
  if (auto r = conn.exec(sql); !r) return fail(db_error(r.error()));
  return {};
}

// --- step 1 ---

constexpr std::string_view kStep1Tables = R"sql(
CREATE TABLE IF NOT EXISTS sync_streams (
  stream TEXT PRIMARY KEY,
  scope_key TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'bootstrapping',
  last_ok_at INTEGER,
  last_attempt_at INTEGER,
  last_err TEXT,
  last_err_kind TEXT,
  window_from TEXT
);
)sql";

// A tombstone is keyed by branch, type and id, so one deleted thing has at most one row, whether
// its `seq` came from the feed or a peer. `lan_log` is indexed by branch and time of arrival.
constexpr std::string_view kStep1Rest = R"sql(
CREATE TABLE IF NOT EXISTS sync_tombstones (
  branch_id TEXT NOT NULL,
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  peer INTEGER NOT NULL DEFAULT 0,
  recorded_at INTEGER NOT NULL,
  PRIMARY KEY (branch_id, type, id)
);
CREATE TABLE IF NOT EXISTS lan_log (
  key TEXT PRIMARY KEY,
  branch_id TEXT NOT NULL,
  topic TEXT NOT NULL,
  event_type TEXT NOT NULL,
  data TEXT NOT NULL,
  replay_op TEXT,
  origin TEXT NOT NULL,
  sent_at_ms INTEGER NOT NULL,
  received_at_ms INTEGER NOT NULL,
  hash INTEGER NOT NULL,
  ver INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS lan_log_branch ON lan_log(branch_id, received_at_ms);
)sql";

// Needs `sync_rows` to exist already: this step adds a column to it but doesn't create it.
Result<void> migrate_v1_sync_streams(sqlite::Connection& conn) {
  if (auto r = exec_batch(conn, kStep1Tables); !r) return r;
  // A store that already has the column (a step that ran but whose version never committed, or
  // a column added by hand) must not be locked out for good: the column is what the step wants.
  if (auto r = conn.exec("ALTER TABLE sync_rows ADD COLUMN peer_seq INTEGER"); !r) {
    // SQLite has no IF NOT EXISTS for ADD COLUMN, so the error's text is what tells this case
    // apart. The failed ALTER changes nothing and leaves the transaction open, so the step can go
    // on; other errors, such as a missing table, still end it.
    if (r.error().message.find("duplicate column name") == std::string::npos) return fail(db_error(r.error()));
  }
  return exec_batch(conn, kStep1Rest);
}

// --- step 2 ---

constexpr std::string_view kStep2 = R"sql(
CREATE TABLE IF NOT EXISTS ledger_tills (
  id TEXT PRIMARY KEY,
  branch_id TEXT NOT NULL,
  teller_id TEXT NOT NULL,
  status TEXT NOT NULL,
  opening_cash INTEGER NOT NULL DEFAULT 0,
  closing_cash_system INTEGER,
  opened_at TEXT NOT NULL,
  closed_at TEXT,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  complete INTEGER NOT NULL DEFAULT 0,
  local_updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_tills_branch ON ledger_tills(branch_id, opened_at DESC);
CREATE TABLE IF NOT EXISTS ledger_orders (
  okey TEXT PRIMARY KEY,
  server_id TEXT UNIQUE,
  order_ref TEXT,
  branch_id TEXT NOT NULL,
  till_id TEXT NOT NULL,
  status TEXT NOT NULL,
  payment_method TEXT NOT NULL,
  total_amount INTEGER NOT NULL DEFAULT 0,
  tip_amount INTEGER NOT NULL DEFAULT 0,
  tip_is_cash INTEGER,
  tip_payment_method TEXT,
  created_at TEXT NOT NULL,
  order_number INTEGER,
  device_code TEXT,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  local_updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_orders_till ON ledger_orders(till_id, created_at DESC);
CREATE INDEX IF NOT EXISTS ledger_orders_branch ON ledger_orders(branch_id, created_at DESC);
CREATE INDEX IF NOT EXISTS ledger_orders_ref ON ledger_orders(order_ref);
CREATE TABLE IF NOT EXISTS ledger_payments (
  okey TEXT NOT NULL REFERENCES ledger_orders(okey) ON DELETE CASCADE ON UPDATE CASCADE,
  idx INTEGER NOT NULL,
  method TEXT NOT NULL,
  amount INTEGER NOT NULL,
  is_cash INTEGER,
  PRIMARY KEY (okey, idx)
);
CREATE TABLE IF NOT EXISTS ledger_cash (
  ckey TEXT PRIMARY KEY,
  server_id TEXT UNIQUE,
  till_id TEXT NOT NULL,
  amount INTEGER NOT NULL,
  kind TEXT NOT NULL,
  corrects_id TEXT,
  created_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  local_updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_cash_till ON ledger_cash(till_id, created_at);
CREATE TABLE IF NOT EXISTS ledger_refunds (
  rkey TEXT PRIMARY KEY,
  server_id TEXT UNIQUE,
  order_id TEXT NOT NULL,
  till_id TEXT NOT NULL,
  amount INTEGER NOT NULL,
  method TEXT NOT NULL,
  is_cash INTEGER NOT NULL,
  issued_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  local_updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_refunds_till ON ledger_refunds(till_id);
CREATE INDEX IF NOT EXISTS ledger_refunds_order ON ledger_refunds(order_id);
)sql";

// `server_id` is UNIQUE but may be null, and SQLite lets many nulls stand in such a column, so
// rows the server hasn't numbered don't collide. Payments follow their order's `okey` on delete
// and on update, which SQLite does only while foreign keys are switched on for the connection. IF
// NOT EXISTS leaves a table that is already there as it is, so a changed column needs a new step,
// not an edit here.
Result<void> migrate_v2_ledger_tables(sqlite::Connection& conn) { return exec_batch(conn, kStep2); }

// --- step 3 ---

constexpr std::string_view kStep3 = R"sql(
CREATE TABLE IF NOT EXISTS order_details (
  order_id TEXT PRIMARY KEY,
  raw TEXT NOT NULL,
  fetched_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS till_reports (
  till_id TEXT PRIMARY KEY,
  raw TEXT NOT NULL,
  fetched_at INTEGER NOT NULL
);
)sql";

Result<void> migrate_v3_report_caches(sqlite::Connection& conn) { return exec_batch(conn, kStep3); }

// --- steps 4 and 5: data moves ---
//
// Minimal version: these steps move what needs no ledger row writer yet (the sync windows of
// step 4, the cache clean-up of step 5). Legacy data that only the ledger row writer, the till
// cache conversion and the legacy conversions can carry over (ledger-type sync rows, cached
// tills, orders, cash, refunds and reports, queued commands of an older build) is refused
// instead of dropped: the step fails, nothing of it commits, and the store stays at its version
// with the data intact until a build that can move it opens it.

VeltoError cannot_move_yet(std::string_view step, std::string_view what) {
  // For example "migrate: step 4 cannot move the queued commands of an older build yet".
  return VeltoError::internal(std::string("migrate: ") + std::string(step) + " cannot move " + std::string(what) +
                              " of an older build yet");
}

// Only the presence of a row counts, not its value, so the queries select a constant 1 and stop at
// the first hit.
Result<bool> any_row(sqlite::Connection& conn, std::string_view sql) {
  auto r = conn.query_optional<std::int64_t>(sql);
  if (!r) return fail(db_error(r.error()));
  return r->has_value();
}

// True as soon as one prefix has a key. The test compares with `substr` and not LIKE, where the
// underscore in "cache:till_report:" would match any character and case would be ignored. `k >=
// ?1` loses no match, as a key that begins with the prefix never sorts before it, and it rules out
// the keys that do.
Result<bool> any_kv_under(sqlite::Connection& conn, std::span<const std::string_view> prefixes) {
  for (std::string_view p : prefixes) {
    auto r = conn.query_optional<std::int64_t>(
        "SELECT 1 FROM kv WHERE k >= ?1 AND substr(k, 1, length(?1)) = ?1 LIMIT 1", p);
    if (!r) return fail(db_error(r.error()));
    if (r->has_value()) return true;
  }
  return false;
}

// All three checks come before the first write, so a refused store has had nothing changed by this
// step. Only then are the sync windows carried over.
Result<void> migrate_v4_move_ledger_rows(sqlite::Connection& conn) {
  auto rows = any_row(conn,
                      "SELECT 1 FROM sync_rows WHERE type IN ('till','order','cash_movement','refund') LIMIT 1");
  if (!rows) return fail(std::move(rows.error()));
  if (*rows) return fail(cannot_move_yet("step 4", "the ledger-type sync rows"));

  constexpr std::array<std::string_view, 10> kLegacyCaches = {
      "till:rec:",   "cache:tills",        "cache:till_orders:",  "cache:shift_orders:", "cache:cash:",
      "cache:order:", "cache:till_report:", "cache:shift_report:", "cache:refunds:",      "cache:open_tickets"};
  auto caches = any_kv_under(conn, kLegacyCaches);
  if (!caches) return fail(std::move(caches.error()));
  if (*caches) return fail(cannot_move_yet("step 4", "the cached tills, orders, cash, refunds and reports"));

  // Only these three statuses hold the step up: a command in one of them may still matter, "dead"
  // included, while an acked one doesn't stop the move.
  auto queued = any_row(conn,
                        "SELECT 1 FROM outbox WHERE status IN ('pending','inflight','dead') AND op_type IN "
                        "('open_till','open_shift','close_till','close_shift','void_order','create_order',"
                        "'refund_order','cash_movement','settle_open_ticket') LIMIT 1");
  if (!queued) return fail(std::move(queued.error()));
  if (*queued) return fail(cannot_move_yet("step 4", "the queued commands"));

  // Sync windows: the last full snapshot of a branch, less 48 hours, starts its ledger window.
  constexpr std::string_view kPrefix = "sync:last_full_at:";
  auto entries = kv_scan_prefix_on(conn, kPrefix);
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& [key, value] : *entries) {
    // The loop strips the prefix as often as it is repeated: "sync:last_full_at:B1" and a key with
    // the prefix twice both give "B1". The view points into `key`, so it is good only within this
    // turn of the loop.
    std::string_view branch = key;
    while (branch.starts_with(kPrefix)) branch.remove_prefix(kPrefix.size());
    auto at = DateTime::parse_rfc3339(value);
    // A value that doesn't parse as a time is passed over: that branch gets no window from here,
    // and the step still succeeds.
    if (!at) continue;
    // 172,800 seconds are the 48 hours, turned into nanoseconds: a snapshot of 15 July 08:00 UTC
    // gives a window from 13 July 08:00 UTC. The LL suffixes keep the product in 64 bits.
    const DateTime window_from = DateTime::from_unix_nanos(at->unix_nanos() - 172'800LL * 1'000'000'000LL);
    // A new stream starts with the table's default state, 'bootstrapping'. One that exists has
    // only its `window_from` replaced and keeps its scope, state and times.
    auto r = conn.execute(
        "INSERT INTO sync_streams(stream, scope_key, window_from) VALUES(?1, ?2, ?3)\n"
        "  ON CONFLICT(stream) DO UPDATE SET window_from=excluded.window_from",
        "branch:" + std::string(branch), branch, window_from.to_rfc3339(UtcStyle::plus_zero));
    if (!r) return fail(db_error(r.error()));
  }
  return {};
}

Result<void> migrate_v5_move_kv_caches(sqlite::Connection& conn) {
  constexpr std::array<std::string_view, 2> kReports = {"cache:till_report:", "cache:shift_report:"};
  // Step 4 looks for these reports too, but a store already at version 4 begins here and never
  // runs it. The check has to come before the deletes, since both report prefixes are also in the
  // list of what is dropped.
  auto reports = any_kv_under(conn, kReports);
  if (!reports) return fail(std::move(reports.error()));
  if (*reports) return fail(cannot_move_yet("step 5", "the cached till reports"));

  // Matched as prefixes, also where the entry looks like a whole key: "cache:tills" takes that key
  // and any longer one that begins with it.
  constexpr std::array<std::string_view, 11> kDropped = {
      "cache:till_orders:", "cache:shift_orders:", "cache:till_report:", "cache:shift_report:",
      "cache:cash:",        "cache:refunds:",      "cache:order:",       "cache:tills",
      "cache:open_tickets", "cache:delivery:",     "cache:bookings:arrivals"};
  for (std::string_view p : kDropped) {
    auto r = conn.execute("DELETE FROM kv WHERE substr(k, 1, length(?1)) = ?1 AND k <> 'cache:kds:lan'", p);
    if (!r) return fail(db_error(r.error()));
  }
  // 10 is the length of "cache:kds:". Everything under it goes but the exact key "cache:kds:lan";
  // a longer key such as "cache:kds:lan2" would go as well.
  auto r = conn.execute("DELETE FROM kv WHERE substr(k, 1, 10) = 'cache:kds:' AND k <> 'cache:kds:lan'");
  if (!r) return fail(db_error(r.error()));
  return {};
}

// --- steps 6 to 9 ---

constexpr std::string_view kStep6 = R"sql(
CREATE TABLE IF NOT EXISTS lan_authz_flags (
  branch_id TEXT NOT NULL,
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  author TEXT NOT NULL,
  cell TEXT NOT NULL,
  reason TEXT NOT NULL,
  recorded_at INTEGER NOT NULL,
  PRIMARY KEY (branch_id, type, id, cell)
);
)sql";

// `cell` is part of the primary key, so one record can carry several flags, one for each cell.
Result<void> migrate_v6_lan_authz_flags(sqlite::Connection& conn) { return exec_batch(conn, kStep6); }

// Unlike the ledger tables of step 2, this one has no `srv_seq`, `acked` or `peer_seq`: a view has
// an origin but no sync bookkeeping of its own.
constexpr std::string_view kStep7 = R"sql(
CREATE TABLE IF NOT EXISTS ledger_spot_views (
  id TEXT PRIMARY KEY,
  till_id TEXT NOT NULL,
  viewed_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  origin TEXT NOT NULL,
  local_updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_spot_views_till ON ledger_spot_views(till_id, viewed_at);
)sql";

Result<void> migrate_v7_spot_views(sqlite::Connection& conn) { return exec_batch(conn, kStep7); }

// Also without sync bookkeeping. The index leads with branch and business date, so a day's drinks
// at one branch can be read in the order they were recorded.
constexpr std::string_view kStep8 = R"sql(
CREATE TABLE IF NOT EXISTS ledger_staff_drinks (
  id TEXT PRIMARY KEY,
  branch_id TEXT NOT NULL,
  business_date TEXT NOT NULL,
  quantity INTEGER NOT NULL DEFAULT 1,
  recorded_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  origin TEXT NOT NULL,
  local_updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_staff_drinks_day ON ledger_staff_drinks(branch_id, business_date, recorded_at);
)sql";

Result<void> migrate_v8_staff_drinks(sqlite::Connection& conn) { return exec_batch(conn, kStep8); }

// These names go into the SQL text as they are, so each must be a plain identifier. A name added
// here reaches only stores still below version 9; others need a further step.
constexpr std::array<std::string_view, 19> kWenraMirrors = {
    "wenra_branches",   "wenra_people",  "wenra_work_shifts", "wenra_roster",        "wenra_open_shifts",
    "wenra_holidays",   "wenra_attendance", "wenra_requests", "wenra_swaps",         "wenra_advances",
    "wenra_flags",      "wenra_adjustments", "wenra_expenses", "wenra_notifications", "wenra_preview",
    "wenra_payslips",   "wenra_periods", "wenra_suggestions", "wenra_coverable"};

// Builds one batch of 20 tables: `wenra_meta` and 19 mirrors that all have the same columns. What
// a record holds beyond those columns stays in `data`.
Result<void> migrate_v9_wenra_mirrors(sqlite::Connection& conn) {
  std::string batch =
      "CREATE TABLE IF NOT EXISTS wenra_meta (\n"
      "  k TEXT PRIMARY KEY,\n"
      "  data TEXT NOT NULL,\n"
      "  fetched_at INTEGER NOT NULL\n"
      ");\n";
  for (std::string_view name : kWenraMirrors) {
    const std::string t(name);
    // SQL can't bind a table's name as a parameter, hence the joined text. For "wenra_roster" it
    // makes the table and then the index `wenra_roster_user` on user and date.
    batch += "CREATE TABLE IF NOT EXISTS " + t +
             " (\n"
             "  id TEXT PRIMARY KEY,\n"
             "  user_id TEXT,\n"
             "  branch_id TEXT,\n"
             "  on_date TEXT,\n"
             "  status TEXT,\n"
             "  data TEXT NOT NULL\n"
             ");\n";
    batch += "CREATE INDEX IF NOT EXISTS " + t + "_user ON " + t + "(user_id, on_date);\n";
  }
  return exec_batch(conn, batch);
}

// A step's place is its version: entry 0 brings a store to version 1, entry 8 to version 9. New
// steps go at the end; moving or removing one would give stores already in use a number that
// stands for other work.
constexpr std::array<MigrationStep, 9> kSteps = {{
    {"migrate_v1_sync_streams", &migrate_v1_sync_streams},
    {"migrate_v2_ledger_tables", &migrate_v2_ledger_tables},
    {"migrate_v3_report_caches", &migrate_v3_report_caches},
    {"migrate_v4_move_ledger_rows", &migrate_v4_move_ledger_rows},
    {"migrate_v5_move_kv_caches", &migrate_v5_move_kv_caches},
    {"migrate_v6_lan_authz_flags", &migrate_v6_lan_authz_flags},
    {"migrate_v7_spot_views", &migrate_v7_spot_views},
    {"migrate_v8_staff_drinks", &migrate_v8_staff_drinks},
    {"migrate_v9_wenra_mirrors", &migrate_v9_wenra_mirrors},
}};
// Adding a step without raising the version, or the reverse, stops the build, and the index in the
// loop below can't run past the array. It compares the counts only, not the order.
static_assert(kSteps.size() == kLedgerSchemaVersion);

}  // namespace

// The span points at a constant array that lives as long as the program, so callers may keep it.
std::span<const MigrationStep> ledger_migration_steps() { return kSteps; }

// SQLite keeps this number in the database file itself and gives 0 for a file where it was never
// set, so a new store runs all steps.
Result<std::int64_t> read_user_version(sqlite::Connection& conn) {
  auto v = conn.query_one<std::int64_t>("PRAGMA user_version");
  if (!v) return fail(db_error(v.error()));
  return *v;
}

Result<MigrationOutcome> run_ledger_migrations(sqlite::Connection& conn) {
  auto from = read_user_version(conn);
  if (!from) return fail(std::move(from.error()));
  // A store from a newer build isn't an error here: it is left untouched and reported with the
  // last field true, and the caller has to look at that field before using it.
  if (*from > kLedgerSchemaVersion) return MigrationOutcome{*from, *from, true};

  // Starts after the version found: 3 runs steps 4 to 9, 9 runs none, and a negative number counts
  // as 0 and so can't index before the array.
  for (std::int64_t k = std::max<std::int64_t>(*from, 0) + 1; k <= kLedgerSchemaVersion; ++k) {
    // One transaction a step, not one for all: if step 5 fails, steps 1 to 4 stay committed and
    // the next run starts again at step 5.
    auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::deferred);
    if (!tx) return fail(db_error(tx.error()));
    // The guard rolls the step back on every failure below.
    if (auto r = kSteps[static_cast<std::size_t>(k - 1)].run(conn); !r) return fail(std::move(r.error()));
    // Set inside the step's transaction, so the number and the step's changes commit together. Set
    // after the commit, a crash between the two would make a finished step run again.
    if (auto r = conn.set_user_version(static_cast<int>(k)); !r) return fail(db_error(r.error()));
    if (auto r = tx->commit(); !r) return fail(db_error(r.error()));
  }
  // The first field is the version found at the start, so equal versions with a false flag mean
  // that there was nothing to do.
  return MigrationOutcome{*from, kLedgerSchemaVersion, false};
}

}  // namespace velto
