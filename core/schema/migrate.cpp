#include "core/schema/migrate.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "api/models/tills.h"
#include "base/time/datetime.h"
#include "core/schema/legacy.h"
#include "core/ledger/writer.h"
#include "core/menu/cached_payment_method.h"
#include "core/store/kv.h"

namespace velto::schema {

namespace {


Result<void> exec_batch(sqlite::Connection& conn, std::string_view sql) {
  if (auto r = conn.exec(sql); !r) return fail(sqlite::to_velto_error(r.error()));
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

Result<void> migrate_v1_sync_streams(sqlite::Connection& conn, const Clock&) {
  if (auto r = exec_batch(conn, kStep1Tables); !r) return r;
  // A store that already has the column (a step that ran but whose version never committed, or
  // a column added by hand) must not be locked out for good: the column is what the step wants.
  if (auto r = conn.exec("ALTER TABLE sync_rows ADD COLUMN peer_seq INTEGER"); !r) {
    if (r.error().message.find("duplicate column name") == std::string::npos) return fail(sqlite::to_velto_error(r.error()));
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

Result<void> migrate_v2_ledger_tables(sqlite::Connection& conn, const Clock&) { return exec_batch(conn, kStep2); }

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

Result<void> migrate_v3_report_caches(sqlite::Connection& conn, const Clock&) { return exec_batch(conn, kStep3); }

// --- steps 4 and 5: data moves ---

// kv "device_config"'s "branch_id" when a non-empty string, else "".
Result<std::string> device_branch_id(sqlite::Connection& conn) {
  auto text = store::kv_value_on(conn, "device_config");
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::string();
  return std::string(ledger::json_text(ledger::parse_lenient(**text), "branch_id").value_or(""));
}

// The branch's payment methods as the older build cached them.
Result<std::vector<menu::CachedPaymentMethod>> legacy_payment_methods(sqlite::Connection& conn) {
  auto text = store::kv_value_on(conn, "catalog:payment_methods");
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::vector<menu::CachedPaymentMethod>{};
  return menu::parse_catalog_payment_methods(legacy_json_list(**text));
}

// User id -> name of the tellers of the offline credential bundle (a later one wins).
Result<TellerNames> legacy_teller_names(sqlite::Connection& conn) {
  auto text = store::kv_value_on(conn, "offline_auth_bundle");
  if (!text) return fail(std::move(text.error()));
  TellerNames names;
  if (!*text) return names;
  const json::Value bundle = ledger::parse_lenient(**text);
  const json::Value* tellers = bundle.find("tellers");
  const json::Array* list = tellers != nullptr ? tellers->as_array() : nullptr;
  if (list == nullptr) return names;
  for (const json::Value& t : *list) {
    auto user_id = ledger::json_text(t, "user_id");
    auto name = ledger::json_text(t, "name");
    if (user_id && name) names.insert_or_assign(std::string(*user_id), std::string(*name));
  }
  return names;
}

// Opens a sync stream per branch whose last full pull is known: its ledger window starts 48 hours
// before that pull. Returns branch -> window start.
Result<std::map<std::string, DateTime, std::less<>>> open_sync_windows(sqlite::Connection& conn) {
  constexpr std::string_view kPrefix = "sync:last_full_at:";
  std::map<std::string, DateTime, std::less<>> windows;
  auto entries = store::kv_scan_prefix_on(conn, kPrefix);
  if (!entries) return fail(std::move(entries.error()));
  for (const auto& [key, value] : *entries) {
    const std::string branch(strip_key_prefix(key, kPrefix));
    auto at = DateTime::parse_rfc3339(value);
    if (!at) continue;
    const DateTime window_from = DateTime::from_unix_nanos(at->unix_nanos() - 172'800LL * 1'000'000'000LL);
    auto r = conn.execute(
        "INSERT INTO sync_streams(stream, scope_key, window_from) VALUES(?1, ?2, ?3)\n"
        "  ON CONFLICT(stream) DO UPDATE SET window_from=excluded.window_from",
        "branch:" + branch, branch, window_from.to_rfc3339(UtcStyle::plus_zero));
    if (!r) return fail(sqlite::to_velto_error(r.error()));
    windows.insert_or_assign(branch, window_from);
  }
  return windows;
}

// A moved till holds all its rows here when it is still open, or when it was opened inside the
// ledger window of its branch (every row since then came with the last full pull).
bool moved_till_is_complete(const json::Value& till, std::string_view branch,
                            const std::map<std::string, DateTime, std::less<>>& windows) {
  const json::Value* status = till.find("status");
  if (status != nullptr && status->as_string() != nullptr && *status->as_string() == "open") return true;
  auto window = windows.find(branch);
  if (window == windows.end()) return false;
  auto opened_text = ledger::json_text(till, "opened_at");
  if (!opened_text) return false;
  auto opened = DateTime::parse_rfc3339(*opened_text);
  return opened && opened->unix_nanos() >= window->second.unix_nanos();
}

// The feed rows of the ledger types, from sync_rows into the ledger tables as server rows.
Result<void> move_ledger_sync_rows(ledger::LedgerConn db, const std::map<std::string, DateTime, std::less<>>& windows) {
  for (std::string_view type : {ledger::kTill, ledger::kOrder, ledger::kCashMovement, ledger::kRefund}) {
    // Read whole before the first write: no cursor stays open on sync_rows.
    auto rows = db.conn.query_all<std::string, std::int64_t, std::string>(
        "SELECT branch_id, seq, data FROM sync_rows WHERE type=?1 ORDER BY seq", type);
    if (!rows) return fail(sqlite::to_velto_error(rows.error()));
    for (const auto& [branch, seq, data] : *rows) {
      const json::Value record = ledger::parse_lenient(data);
      auto key = ledger::ledger_client_key(type, record);
      if (!key) continue;
      const auto origin = ledger::LedgerWriteOrigin::ServerFeed(seq);
      if (type == ledger::kTill) {
        auto written = upsert_server_till(db, *key, record, origin);
        if (!written) return fail(std::move(written.error()));
        if (moved_till_is_complete(record, branch, windows)) {
          auto r = db.conn.execute("UPDATE ledger_tills SET complete=1 WHERE id=?1", *key);
          if (!r) return fail(sqlite::to_velto_error(r.error()));
        }
      } else if (auto written = ledger::ledger_upsert(db, type, *key, record, origin); !written) {
        return fail(std::move(written.error()));
      }
    }
    // The rows skipped above go too: they had no readable record or no key.
    if (auto r = db.conn.execute("DELETE FROM sync_rows WHERE type=?1", type); !r) return fail(sqlite::to_velto_error(r.error()));
  }
  return {};
}

Result<void> migrate_v4_move_ledger_rows(sqlite::Connection& conn, const Clock& clock) {
  const ledger::LedgerConn db{conn, clock};
  auto branch_id = device_branch_id(conn);
  if (!branch_id) return fail(std::move(branch_id.error()));
  auto methods = legacy_payment_methods(conn);
  if (!methods) return fail(std::move(methods.error()));
  auto tellers = legacy_teller_names(conn);
  if (!tellers) return fail(std::move(tellers.error()));
  auto windows = open_sync_windows(conn);
  if (!windows) return fail(std::move(windows.error()));
  if (auto r = move_ledger_sync_rows(db, *windows); !r) return r;
  if (auto r = migrate_till_cache_rows(db); !r) return r;
  if (auto r = convert_legacy_kv_caches(db, *branch_id); !r) return r;
  return convert_legacy_order_rows(db, *branch_id, *methods, *tellers);
}

// An older till or shift report in the shape of the server's till report: a report of a shift
// names its till "shift", and the figures later builds added default as an older build had them.
json::Value normalised_till_report(json::Value report) {
  json::Object& o = *report.as_object();
  if (json::Value* shift = o.find("shift"); shift != nullptr) {
    json::Value taken = std::move(*shift);
    o.erase("shift");
    if (o.find("till") == nullptr) o.set("till", std::move(taken));
  }
  json::Value* till_value = o.find("till");
  if (json::Object* till = till_value != nullptr ? till_value->as_object() : nullptr) {
    if (till->find("verification") == nullptr) till->set("verification", json::Value("legacy"));
    if (till->find("opened_while_another_open") == nullptr) till->set("opened_while_another_open", json::Value(false));
    if (till->find("disagreement_count") == nullptr) till->set("disagreement_count", json::Value(0));
  }
  if (o.find("reconciliation") == nullptr) o.set("reconciliation", json::Value(json::Array{}));
  if (o.find("order_number_range") == nullptr) o.set("order_number_range", json::Value(json::Object{}));
  return report;
}

// The report a cached value holds (the value itself, or the last element of a list of them) in
// the current shape, as the report cache keeps it; none unless it reads as a till report, so that
// an entry holding some other object gives way to the older entry.
std::optional<std::string> cached_till_report(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::nullopt;
  json::Value value = std::move(*parsed);
  if (json::Array* list = value.as_array(); list != nullptr && !list->empty()) {
    json::Value last = std::move(list->back());
    value = std::move(last);
  }
  if (!value.is_object()) return std::nullopt;
  auto report = json::from_value<api::TillReportResponse>(normalised_till_report(std::move(value)));
  if (!report) return std::nullopt;
  return json::to_json(*report);
}

Result<void> migrate_v5_move_kv_caches(sqlite::Connection& conn, const Clock& clock) {
  constexpr std::string_view kTillReport = "cache:till_report:";
  constexpr std::string_view kShiftReport = "cache:shift_report:";
  auto keys = conn.query_all<std::string>(
      "SELECT k FROM kv WHERE substr(k, 1, 18) = 'cache:till_report:' OR substr(k, 1, 19) = 'cache:shift_report:'");
  if (!keys) return fail(sqlite::to_velto_error(keys.error()));
  std::set<std::string> till_ids;  // byte order, each till once
  for (const std::string& k : *keys) {
    std::string_view key = k;
    key.remove_prefix(key.starts_with(kTillReport) ? kTillReport.size() : kShiftReport.size());
    till_ids.emplace(key);
  }
  for (const std::string& till_id : till_ids) {
    auto values = conn.query_all<std::string>("SELECT v FROM kv WHERE k IN (?1, ?2) ORDER BY k DESC",
                                              std::string(kTillReport) + till_id, std::string(kShiftReport) + till_id);
    if (!values) return fail(sqlite::to_velto_error(values.error()));
    // The till report entry first, the shift report entry second: the first readable one stays.
    for (const std::string& value : *values) {
      auto report = cached_till_report(value);
      if (!report) continue;
      auto r = conn.execute(
          "INSERT INTO till_reports(till_id, raw, fetched_at) VALUES(?1, ?2, ?3)\n"
          "  ON CONFLICT(till_id) DO UPDATE SET raw=excluded.raw",
          till_id, *report, clock.now_unix_millis());
      if (!r) return fail(sqlite::to_velto_error(r.error()));
      break;
    }
  }

  constexpr std::array<std::string_view, 11> kDropped = {
      "cache:till_orders:", "cache:shift_orders:", "cache:till_report:", "cache:shift_report:",
      "cache:cash:",        "cache:refunds:",      "cache:order:",       "cache:tills",
      "cache:open_tickets", "cache:delivery:",     "cache:bookings:arrivals"};
  for (std::string_view p : kDropped) {
    auto r = conn.execute("DELETE FROM kv WHERE substr(k, 1, length(?1)) = ?1 AND k <> 'cache:kds:lan'", p);
    if (!r) return fail(sqlite::to_velto_error(r.error()));
  }
  auto r = conn.execute("DELETE FROM kv WHERE substr(k, 1, 10) = 'cache:kds:' AND k <> 'cache:kds:lan'");
  if (!r) return fail(sqlite::to_velto_error(r.error()));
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

Result<void> migrate_v6_lan_authz_flags(sqlite::Connection& conn, const Clock&) { return exec_batch(conn, kStep6); }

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

Result<void> migrate_v7_spot_views(sqlite::Connection& conn, const Clock&) { return exec_batch(conn, kStep7); }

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

Result<void> migrate_v8_staff_drinks(sqlite::Connection& conn, const Clock&) { return exec_batch(conn, kStep8); }

constexpr std::array<std::string_view, 19> kWenraMirrors = {
    "wenra_branches",   "wenra_people",  "wenra_work_shifts", "wenra_roster",        "wenra_open_shifts",
    "wenra_holidays",   "wenra_attendance", "wenra_requests", "wenra_swaps",         "wenra_advances",
    "wenra_flags",      "wenra_adjustments", "wenra_expenses", "wenra_notifications", "wenra_preview",
    "wenra_payslips",   "wenra_periods", "wenra_suggestions", "wenra_coverable"};

Result<void> migrate_v9_wenra_mirrors(sqlite::Connection& conn, const Clock&) {
  std::string batch =
      "CREATE TABLE IF NOT EXISTS wenra_meta (\n"
      "  k TEXT PRIMARY KEY,\n"
      "  data TEXT NOT NULL,\n"
      "  fetched_at INTEGER NOT NULL\n"
      ");\n";
  for (std::string_view name : kWenraMirrors) {
    const std::string t(name);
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

// --- step 10 ---
// The newest orders in the order of their instant (the last item configuration walks them from the
// top), so that read does not sort the whole ledger.
constexpr std::string_view kStep10 = R"sql(
CREATE INDEX IF NOT EXISTS ledger_orders_newest ON ledger_orders(julianday(created_at) DESC, local_updated_at DESC);
)sql";

Result<void> migrate_v10_orders_newest(sqlite::Connection& conn, const Clock&) { return exec_batch(conn, kStep10); }

// --- step 11 ---
// The rows of a till that the server acknowledged but its feed has not yet returned, by till and
// acknowledgement sequence: the till report counts them from these small indexes alone rather than
// reading every row of the till (most rows are confirmed, so the indexes stay small).
constexpr std::string_view kStep11 = R"sql(
CREATE INDEX IF NOT EXISTS ledger_orders_unconfirmed ON ledger_orders(till_id, acked, srv_seq, ack_seq) WHERE acked=1 AND srv_seq=0;
CREATE INDEX IF NOT EXISTS ledger_cash_unconfirmed ON ledger_cash(till_id, acked, srv_seq, ack_seq) WHERE acked=1 AND srv_seq=0;
CREATE INDEX IF NOT EXISTS ledger_refunds_unconfirmed ON ledger_refunds(till_id, acked, srv_seq, ack_seq) WHERE acked=1 AND srv_seq=0;
)sql";

Result<void> migrate_v11_unconfirmed_rows(sqlite::Connection& conn, const Clock&) { return exec_batch(conn, kStep11); }

constexpr std::array<MigrationStep, 11> kSteps = {{
    {"migrate_v1_sync_streams", &migrate_v1_sync_streams},
    {"migrate_v2_ledger_tables", &migrate_v2_ledger_tables},
    {"migrate_v3_report_caches", &migrate_v3_report_caches},
    {"migrate_v4_move_ledger_rows", &migrate_v4_move_ledger_rows},
    {"migrate_v5_move_kv_caches", &migrate_v5_move_kv_caches},
    {"migrate_v6_lan_authz_flags", &migrate_v6_lan_authz_flags},
    {"migrate_v7_spot_views", &migrate_v7_spot_views},
    {"migrate_v8_staff_drinks", &migrate_v8_staff_drinks},
    {"migrate_v9_wenra_mirrors", &migrate_v9_wenra_mirrors},
    {"migrate_v10_orders_newest", &migrate_v10_orders_newest},
    {"migrate_v11_unconfirmed_rows", &migrate_v11_unconfirmed_rows},
}};
static_assert(kSteps.size() == kLedgerSchemaVersion);

}  // namespace

std::span<const MigrationStep> ledger_migration_steps() { return kSteps; }

const store::StoreSchema& ledger_schema() {
  static constexpr store::StoreSchema kSchema{kLedgerSchemaVersion, &run_ledger_migrations};
  return kSchema;
}

Result<std::shared_ptr<store::Store>> open_store(const std::string& path, const Clock& clock) {
  return store::store_open(path, clock, ledger_schema());
}

Result<std::shared_ptr<store::Store>> open_store_with_fault(const std::string& path, const Clock& clock,
                                                            store::StoreFaultMode mode, std::uint32_t budget) {
  return store::store_open_with_fault(path, clock, ledger_schema(), mode, budget);
}

// Indexes that serve reads without changing what a store holds, made at every open of a store of
// this build's version (so the version need not rise and older builds keep writing): the catch-up's
// feed-position queries (the same CASE expression as the queries, and the deletions' positions), the
// peer message log's buckets and its retention by send time.
constexpr std::string_view kOpenIndexes = R"sql(
CREATE INDEX IF NOT EXISTS sync_rows_feed_position ON sync_rows(branch_id, (CASE WHEN seq > 0 THEN seq ELSE peer_seq END));
CREATE INDEX IF NOT EXISTS ledger_tills_feed_position ON ledger_tills((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END));
CREATE INDEX IF NOT EXISTS ledger_orders_feed_position ON ledger_orders((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END));
CREATE INDEX IF NOT EXISTS ledger_cash_feed_position ON ledger_cash((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END));
CREATE INDEX IF NOT EXISTS ledger_refunds_feed_position ON ledger_refunds((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END));
CREATE INDEX IF NOT EXISTS sync_tombstones_feed_position ON sync_tombstones(branch_id, seq);
CREATE INDEX IF NOT EXISTS lan_log_bucket ON lan_log(branch_id, (hash & 31), key);
CREATE INDEX IF NOT EXISTS lan_log_sent ON lan_log(sent_at_ms);
CREATE INDEX IF NOT EXISTS lan_log_branch_sent ON lan_log(branch_id, sent_at_ms);
)sql";

// Rows an older build wrote without what this one derives, put right at every open (a statement
// that finds nothing to change writes nothing): a force-closed till's close time, which the ledger
// now takes from its forced close when the service's record has no close time.
constexpr std::string_view kOpenMends = R"sql(
UPDATE ledger_tills SET closed_at = json_extract(raw, '$.force_closed_at')
  WHERE closed_at IS NULL AND status = 'force_closed' AND json_valid(raw) AND json_type(raw, '$.force_closed_at') = 'text';
)sql";

Result<store::MigrationOutcome> run_ledger_migrations(sqlite::Connection& conn, const Clock& clock) {
  auto from = store::read_user_version(conn);
  if (!from) return fail(std::move(from.error()));
  if (*from > kLedgerSchemaVersion) return store::MigrationOutcome{*from, *from, true};

  for (std::int64_t k = std::max<std::int64_t>(*from, 0) + 1; k <= kLedgerSchemaVersion; ++k) {
    auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::immediate);
    if (!tx) return fail(sqlite::to_velto_error(tx.error()));
    // The guard rolls the step back on every failure below.
    if (auto r = kSteps[static_cast<std::size_t>(k - 1)].run(conn, clock); !r) return fail(std::move(r.error()));
    if (auto r = conn.set_user_version(static_cast<int>(k)); !r) return fail(sqlite::to_velto_error(r.error()));
    if (auto r = tx->commit(); !r) return fail(sqlite::to_velto_error(r.error()));
  }
  if (auto r = exec_batch(conn, kOpenIndexes); !r) return fail(std::move(r.error()));
  if (auto r = exec_batch(conn, kOpenMends); !r) return fail(std::move(r.error()));
  return store::MigrationOutcome{*from, kLedgerSchemaVersion, false};
}

}  // namespace velto::schema
