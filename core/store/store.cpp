#include "core/store/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/sqlite/transaction.h"
#include "core/store/kv.h"
#include "core/store/wal_checkpointer.h"

namespace velto::store {

namespace {


// Creates the missing folders above the database owner-only; folders that exist are left alone
// (the application-support folder is not ours to change).
Result<void> make_private_folders(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  if (std::filesystem::exists(dir, ec)) return {};
  if (auto made = make_private_folders(dir.parent_path()); !made) return made;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(VeltoError::internal("db: unable to create the database folder: " + std::string(std::strerror(errno))));
  }
  // The umask may have cleared bits of 0700; it cannot have added any.
  ::chmod(dir.c_str(), 0700);
  return {};
}

// One core per store file. The lock on the file beside the database is taken before SQLite opens
// it and released after the connection closes, or by the system when the process dies. A
// database in memory is private to its connection and needs none.
Result<FileLock> lock_store_file(const std::string& path) {
  if (path.empty() || path == ":memory:") return FileLock();
  auto lock = FileLock::try_lock(path + ".lock");
  if (lock) return std::move(*lock);
  if (lock.error().kind == FileLockFailure::Kind::in_use) {
    return fail(VeltoError::internal("db: the store " + path + " is already open in another core (this process or another)"));
  }
  return fail(VeltoError::internal("db: unable to lock the store " + path + ": " + lock.error().reason));
}

// Interrupt: every statement fails once `budget` progress calls (each 64 instructions) have passed.
// Disk full: every write that needs a new page fails.
// None: lifts an interrupt fault that fired before, so a test can go on on the same store.
void arm_connection_fault(sqlite::Connection& conn, StoreFaultMode mode, std::uint32_t budget) {
  switch (mode) {
    case StoreFaultMode::interrupt: {
      auto calls = std::make_shared<std::uint64_t>(0);
      conn.set_progress_handler(64, [calls, budget] { return (*calls)++ >= budget; });
      break;
    }
    case StoreFaultMode::disk_full: {
      auto pages = conn.page_count();
      (void)conn.set_max_page_count(pages ? *pages : 1);
      break;
    }
    case StoreFaultMode::none:
      conn.set_progress_handler(0, {});
      break;
  }
}

constexpr std::string_view kBaseBatch = R"sql(
CREATE TABLE IF NOT EXISTS kv (
  k TEXT PRIMARY KEY,
  v TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS blob (
  k TEXT PRIMARY KEY,
  v BLOB NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS id_map (
  entity_type TEXT NOT NULL,
  client_temp_id TEXT NOT NULL,
  server_id TEXT NOT NULL,
  PRIMARY KEY (entity_type, client_temp_id)
);
CREATE TABLE IF NOT EXISTS sync_cursors (
  stream TEXT PRIMARY KEY,
  last_server_seq INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS outbox (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  op_type TEXT NOT NULL,
  idempotency_key TEXT NOT NULL,
  payload TEXT NOT NULL,
  event_at TEXT NOT NULL,
  enqueued_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  server_id TEXT,
  depends_on_seq INTEGER,
  next_attempt_at INTEGER NOT NULL DEFAULT 0,
  synced_at INTEGER,
  user_id TEXT,
  clock_offset_ms INTEGER,
  shift_id TEXT
);
CREATE INDEX IF NOT EXISTS outbox_status_seq ON outbox(status, seq);
CREATE TABLE IF NOT EXISTS sentry_outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  envelope BLOB NOT NULL,
  created_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS sentry_outbox_due ON sentry_outbox(next_attempt_at, id);
)sql";

// Columns that later builds added to the outbox; on a database that has one, its statement
// fails with "duplicate column name", which is expected and ignored.
constexpr std::string_view kOutboxColumnAdditions[] = {
    "ALTER TABLE outbox ADD COLUMN next_attempt_at INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE outbox ADD COLUMN synced_at INTEGER",
    "ALTER TABLE outbox ADD COLUMN user_id TEXT",
    "ALTER TABLE outbox ADD COLUMN clock_offset_ms INTEGER",
    "ALTER TABLE outbox ADD COLUMN shift_id TEXT",
    "ALTER TABLE outbox ADD COLUMN till_id TEXT",
    "ALTER TABLE outbox ADD COLUMN device_id TEXT",
    "ALTER TABLE outbox ADD COLUMN entity_type TEXT",
    "ALTER TABLE outbox ADD COLUMN entity_id TEXT",
    "ALTER TABLE outbox ADD COLUMN refused_cap TEXT",
};

// kv_writes holds a random tag for each "catalog:" entry, new at every write of it, insert, update
// or delete, whoever writes (a trigger, so no writer can forget it): an entry whose tag is still
// the one read with its text holds that text, and a reader of a list it keeps an index of asks for
// the tag, not for megabytes of text to compare. A random tag rather than a count, since the
// reconfigure's wipe empties every table, this one too: a count would start again at one and meet
// a tag read before the wipe. An entry with no row here has no tag (written before the store kept
// them); readers then compare the text as before.
//
// catalog_spans keeps, beside a "catalog:" entry, what a reader found of its text (where each
// element stands, by the id it names: core/menu/item_alone.h), under the tag of the write it was
// found in: spans whose tag is no longer the entry's are of another text and never used.
//
// outbox_depends_till holds the items that wait for another by that one's seq, then by till: the
// count of what dead items hold back reaches a dead till opening's dependants in other tills (or
// before it in its own) without passing over its own till's items after it, which every sale of
// the till is. Its columns never change once queued but for a rare new dependency, so a status
// write never touches it. (Its first form, outbox_depends, held the seq alone.)
//
// outbox_open_by_type holds the open items by type, for what a ticket, a refund or the reconfigure
// gate asks of a busy queue ("status IN (...) AND op_type IN (...)", counts grouped by type). Only
// open items are in it, so it follows the queue, not its history; a statement uses it only when
// it carries the index's status term exactly: "status<>'acked'" (beside its own status terms).
// The term is one comparison: every write that changes an item's status evaluates it twice, and
// the IN list of three statuses the first form of this index (outbox_open_type) had made SQLite
// build a temporary table for each of those writes, a quarter of the drain's work.
//
// An item whose request is on its way keeps the status "pending", its seq noted in the
// connection's own table of items on their way (VELTO_OUTBOX_FLYING, made at each opening), so
// that sending a batch writes neither the rows nor the four indexes that hold the status. Rows an
// earlier build left "inflight" are pending again at opening, as the next pass would have put them
// (nothing is on its way at a start).
constexpr std::string_view kSecondBatch = R"sql(
CREATE INDEX IF NOT EXISTS outbox_till_seq ON outbox(till_id, status, seq);
CREATE INDEX IF NOT EXISTS outbox_entity ON outbox(entity_type, entity_id, status);
DROP INDEX IF EXISTS outbox_depends;
CREATE INDEX IF NOT EXISTS outbox_depends_till ON outbox(depends_on_seq, till_id) WHERE depends_on_seq IS NOT NULL;
DROP INDEX IF EXISTS outbox_open_type;
CREATE INDEX IF NOT EXISTS outbox_open_by_type ON outbox(status, op_type) WHERE status<>'acked';
UPDATE outbox SET status='pending' WHERE status='inflight';
CREATE TABLE IF NOT EXISTS sync_rows (
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  branch_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (branch_id, type, id)
);
CREATE INDEX IF NOT EXISTS sync_rows_type ON sync_rows(branch_id, type);
CREATE TABLE IF NOT EXISTS asset_files (
  hash TEXT PRIMARY KEY,
  ext TEXT NOT NULL,
  bytes INTEGER NOT NULL,
  verified_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS kv_writes (
  k TEXT PRIMARY KEY,
  tag INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS catalog_spans (
  k TEXT PRIMARY KEY,
  tag INTEGER NOT NULL,
  spans BLOB NOT NULL
);
CREATE TRIGGER IF NOT EXISTS kv_writes_insert AFTER INSERT ON kv WHEN substr(NEW.k, 1, 8) = 'catalog:' BEGIN
  INSERT INTO kv_writes(k, tag) VALUES (NEW.k, random()) ON CONFLICT(k) DO UPDATE SET tag = excluded.tag;
END;
CREATE TRIGGER IF NOT EXISTS kv_writes_update AFTER UPDATE ON kv
  WHEN substr(NEW.k, 1, 8) = 'catalog:' OR substr(OLD.k, 1, 8) = 'catalog:' BEGIN
  INSERT INTO kv_writes(k, tag) SELECT k, random() FROM (SELECT NEW.k AS k UNION SELECT OLD.k)
    WHERE substr(k, 1, 8) = 'catalog:' ON CONFLICT(k) DO UPDATE SET tag = excluded.tag;
END;
CREATE TRIGGER IF NOT EXISTS kv_writes_delete AFTER DELETE ON kv WHEN substr(OLD.k, 1, 8) = 'catalog:' BEGIN
  INSERT INTO kv_writes(k, tag) VALUES (OLD.k, random()) ON CONFLICT(k) DO UPDATE SET tag = excluded.tag;
END;
)sql";

constexpr std::string_view kDropOutboxDue = "DROP INDEX IF EXISTS outbox_due";

// 64-bit FNV-1a over the texts, each followed by a zero byte.
constexpr std::uint64_t texts_hash(std::initializer_list<std::string_view> texts, std::uint64_t h = 14695981039346656037ull) {
  for (std::string_view t : texts) {
    for (char c : t) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = h * 1099511628211ull;
  }
  return h;
}

constexpr std::uint64_t schema_statements_hash() {
  std::uint64_t h = texts_hash({kBaseBatch});
  for (std::string_view alter : kOutboxColumnAdditions) h = texts_hash({alter}, h);
  return texts_hash({kDropOutboxDue, kSecondBatch}, h);
}

constexpr std::uint64_t kSchemaStatementsHash = schema_statements_hash();
constexpr std::string_view kSchemaStampKey = "store:schema_stamp";

// The schema's stamp: the hash of the statements that make it here and SQLite's schema cookie.
// None when the cookie does not read.
std::optional<std::string> schema_stamp(sqlite::Connection& conn) {
  auto cookie = conn.query_one<std::int64_t>("PRAGMA schema_version");
  if (!cookie) return std::nullopt;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(kSchemaStatementsHash));
  return std::string(hash) + " " + std::to_string(*cookie);
}

// --- the connection's settings ---

// The page cache of the one connection: 64 MiB (SQLite's default is 2 MB). What a terminal reads
// again and again is the current till: its sales, about two to a 4 KiB page as each row carries
// the order's JSON, and, as keys are random UUIDs, a page of each key index (payments, refunds,
// the outbox) for nearly every sale. A till of 500 sales already touches more pages than 2 MB
// hold, so with the default a ledger of 100,000 sales and more had its till report read most of
// its pages from the file on every run, two to three times slower than on a small ledger; a till
// of 20,000 sales touches about 50 MB. The figure is a ceiling, filled only as pages are read,
// and small beside the memory of a terminal that runs the UI.
constexpr std::int64_t kPageCacheKiB = 64 * 1024;

// Tunes a new connection without writing to a store that is already set up, so that a start
// does not sync the disk: synchronous first (every later write of this open then commits without
// syncing the WAL), auto-vacuum only on a file without pages (setting it rewrites the header page
// of any other file, and only a new file can take it without a VACUUM), then WAL, which a store
// keeps once it has it. The other settings belong to the connection and write nothing.
Result<void> tune_connection(sqlite::Connection& conn) {
  (void)conn.exec("PRAGMA synchronous=NORMAL");
  if (auto pages = conn.page_count(); pages && *pages == 0) {
    // Before WAL: switching to WAL writes the first page, after which auto-vacuum no longer takes.
    (void)conn.exec("PRAGMA auto_vacuum=INCREMENTAL");
  }
  (void)conn.exec("PRAGMA journal_mode=WAL");
  (void)conn.exec("PRAGMA foreign_keys=ON");
  (void)conn.exec("PRAGMA journal_size_limit=4194304");
  (void)conn.exec("PRAGMA cache_size=-" + std::to_string(kPageCacheKiB));
  if (auto r = conn.busy_timeout(std::chrono::seconds(5)); !r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

}  // namespace

// --- opening ---

Result<std::int64_t> read_user_version(sqlite::Connection& conn) {
  auto v = conn.query_one<std::int64_t>("PRAGMA user_version");
  if (!v) return fail(sqlite::to_velto_error(v.error()));
  return *v;
}

Result<std::shared_ptr<Store>> store_open(const std::string& path, const Clock& clock, const StoreSchema& schema) {
  return store_open_with_fault(path, clock, schema, StoreFaultMode::none);
}

Result<std::shared_ptr<Store>> store_open_with_fault(const std::string& path, const Clock& clock,
                                                     const StoreSchema& schema, StoreFaultMode mode,
                                                     std::uint32_t budget) {
  if (!path.empty()) {
    if (auto made = make_private_folders(std::filesystem::path(path).parent_path()); !made) {
      return fail(std::move(made.error()));
    }
  }
  auto file_lock = lock_store_file(path);
  if (!file_lock) return fail(std::move(file_lock.error()));
  auto opened = sqlite::Connection::open(path, sqlite::OpenMode::read_write_create);
  if (!opened) return fail(sqlite::to_velto_error(opened.error()));
  sqlite::Connection conn = std::move(*opened);

  if (auto r = tune_connection(conn); !r) return fail(std::move(r.error()));
  // The items on their way (VELTO_OUTBOX_FLYING): the connection's own, none at a start.
  if (auto r = conn.exec("CREATE TEMP TABLE IF NOT EXISTS outbox_flying(seq INTEGER PRIMARY KEY)"); !r)
    return fail(sqlite::to_velto_error(r.error()));

  auto version = read_user_version(conn);
  if (!version) return fail(std::move(version.error()));
  if (*version > schema.version) {
    if (auto r = conn.exec("PRAGMA query_only=ON"); !r) return fail(sqlite::to_velto_error(r.error()));
    MigrationOutcome outcome{*version, *version, true};
    std::shared_ptr<Store> store(new Store(std::move(*file_lock), std::move(conn), clock, true, outcome));
    if (path != ":memory:") store->reader_path_ = path;
    return store;
  }

  // The schema statements change nothing on a store this build has opened before and no one has
  // changed the schema of since (SQLite raises the schema cookie at every change of it, whoever
  // makes it): its stamp says so, and the statements are not even parsed.
  const bool file_store = !path.empty() && path != ":memory:";
  const std::optional<std::string> stamp = file_store ? schema_stamp(conn) : std::nullopt;
  const bool made = stamp && kv_value_on(conn, kSchemaStampKey).value_or(std::nullopt) == stamp;
  if (!made) {
    // One transaction for the whole schema: on a store already made, its forty-odd statements
    // change nothing and read the schema once, not once each; on a new one, the schema is made
    // whole or not at all.
    auto tx = sqlite::Transaction::begin(conn);
    if (!tx) return fail(sqlite::to_velto_error(tx.error()));
    if (auto r = conn.exec(kBaseBatch); !r) return fail(sqlite::to_velto_error(r.error()));
    for (std::string_view alter : kOutboxColumnAdditions) (void)conn.exec(alter);
    // outbox_due (status, next_attempt_at, seq) served only the list of every due item, which the
    // status index serves as well (its items come in seq order, no sort); each change of an item's
    // status moved an entry in it too, twice for every command the drain sends.
    (void)conn.exec(kDropOutboxDue);
    if (auto r = conn.exec(kSecondBatch); !r) return fail(sqlite::to_velto_error(r.error()));
    if (auto r = tx->commit(); !r) return fail(sqlite::to_velto_error(r.error()));
  }

  if (auto r = migrate_outbox_tills_v1(conn, clock); !r) return fail(std::move(r.error()));
  const bool faulted = mode != StoreFaultMode::none;
  std::optional<std::int64_t> page_limit;
  if (faulted) {
    if (auto limit = conn.query_one<std::int64_t>("PRAGMA max_page_count")) page_limit = *limit;
    arm_connection_fault(conn, mode, budget);
  }
  Result<MigrationOutcome> outcome = MigrationOutcome{*version, *version, false};
  if (schema.migrate != nullptr) outcome = schema.migrate(conn, clock);
  if (!outcome) return fail(std::move(outcome.error()));
  if (faulted) {
    // The fault was for the migrations only: the store opens healthy.
    conn.set_progress_handler(0, {});
    if (page_limit) (void)conn.set_max_page_count(*page_limit);
  }
  const bool newer = outcome->schema_is_newer;
  if (file_store && !newer) {
    // The stamp of the schema as this opening leaves it, written only when it changed (a first
    // opening by this build, or a migration): a start that finds the store as it was writes nothing.
    // A stamp that is not written only makes the next opening run the statements again.
    if (auto now = schema_stamp(conn); now && (!made || now != stamp)) {
      (void)conn.execute(
          "INSERT INTO kv(k, v, updated_at) VALUES(?1, ?2, ?3)\n"
          "  ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at",
          kSchemaStampKey, *now, utc_stamp(clock));
    }
  }
  std::shared_ptr<Store> store(new Store(std::move(*file_lock), std::move(conn), clock, newer, *outcome));
  if (file_store) store->reader_path_ = path;
  if (file_store && !newer) {
    store->checkpointer_ = WalCheckpointer::start(path);
    if (WalCheckpointer* c = store->checkpointer_.get()) {
      store->conn_.set_wal_hook([c](int pages) { c->log_size(pages); });
    }
  }
  return store;
}

Result<void> migrate_outbox_tills_v1(sqlite::Connection& conn, const Clock& clock) {
  auto marker = kv_value_on(conn, "migr:tills_v1");
  if (!marker) return fail(std::move(marker.error()));
  if (*marker == "done") return {};

  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::immediate);
  if (!tx) return fail(sqlite::to_velto_error(tx.error()));
  // Tills used to be chained in one drawer per branch: each opening waited for the previous
  // close. Every till is independent now, so queued items lose that dependency and the type.
  constexpr std::string_view kRewrite = R"sql(
UPDATE outbox SET till_id = shift_id WHERE till_id IS NULL AND shift_id IS NOT NULL;
UPDATE outbox SET depends_on_seq = NULL
  WHERE op_type = 'open_shift' AND status IN ('pending','inflight','dead')
  AND depends_on_seq IN (SELECT seq FROM outbox WHERE op_type = 'close_shift');
UPDATE outbox SET op_type = 'open_till'  WHERE op_type = 'open_shift'  AND status IN ('pending','inflight','dead');
UPDATE outbox SET op_type = 'close_till' WHERE op_type = 'close_shift' AND status IN ('pending','inflight','dead');
)sql";
  if (auto r = conn.exec(kRewrite); !r) return fail(sqlite::to_velto_error(r.error()));
  auto ins = conn.execute(
      "INSERT INTO kv(k, v, updated_at) VALUES(?1, 'done', ?2)\n"
      "  ON CONFLICT(k) DO UPDATE SET v='done', updated_at=excluded.updated_at",
      "migr:tills_v1", utc_stamp(clock));
  if (!ins) return fail(sqlite::to_velto_error(ins.error()));
  if (auto r = tx->commit(); !r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

// --- the store object ---

Store::Store(FileLock file_lock, sqlite::Connection conn, const Clock& clock, bool future_schema,
             MigrationOutcome migration)
    : clock_(clock),
      future_schema_(future_schema),
      migration_(migration),
      file_lock_(std::move(file_lock)),
      conn_(std::move(conn)) {}

Store::~Store() {
  changes_.close();
  // The hook points at the checkpointer, which goes first.
  if (checkpointer_) conn_.set_wal_hook({});
}

std::uint64_t Store::settle_wal_checkpoints(std::chrono::milliseconds limit) {
  return checkpointer_ ? checkpointer_->settle(limit) : 0;
}

std::string Store::now_stamp() const { return utc_stamp(clock_); }

StoreLock::StoreLock(Store& store, sqlite::Connection& conn, const Clock& clock, std::mutex& mutex,
                     std::atomic<std::thread::id>& holder)
    : store_(&store), conn_(&conn), clock_(&clock), holder_(&holder), guard_(mutex, std::defer_lock) {
  const auto self = std::this_thread::get_id();
  if (holder.load(std::memory_order_relaxed) == self) {
    std::fputs("velto: the store lock was taken twice on one thread\n", stderr);
    std::abort();
  }
  guard_.lock();
  holder.store(self, std::memory_order_relaxed);
}

StoreLock::StoreLock(StoreLock&& other) noexcept
    : store_(other.store_),
      conn_(other.conn_),
      clock_(other.clock_),
      holder_(other.holder_),
      guard_(std::move(other.guard_)) {}

StoreLock::~StoreLock() {
  if (guard_.owns_lock()) holder_->store(std::thread::id{}, std::memory_order_relaxed);
}

StoreLock Store::store_lock() {
  waiting_.fetch_add(1);
  StoreLock locked(*this, conn_, clock_, conn_mutex_, holder_);
  waiting_.fetch_sub(1);
  granted_.fetch_add(1);
  // Never hand on a transaction that a previous holder left open.
  if (conn_.in_transaction()) (void)conn_.exec("ROLLBACK");
  apply_fault_locked(conn_);
  return locked;
}

void Store::let_waiters_in() {
  const std::uint64_t waiting = waiting_.load();
  if (waiting == 0) return;
  const std::uint64_t target = granted_.load() + waiting;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
  while (granted_.load() < target && waiting_.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
}

Store::ReaderHold Store::hold_reader() {
  ReaderHold held;
  if (reader_path_.empty() || fault_hook().armed) return held;
  held.lock = std::unique_lock(reader_mutex_);
  if (!reader_ && !reader_failed_) {
    // Read-write without create, then refusing writes: a connection opened read-only could not
    // make the WAL's index file if it were missing.
    auto opened = sqlite::Connection::open(reader_path_, sqlite::OpenMode::read_write, 8);
    const bool tuned = opened && opened->exec("PRAGMA query_only=ON") &&
                       opened->busy_timeout(std::chrono::seconds(5));
    if (tuned) {
      reader_ = std::move(*opened);
    } else {
      reader_failed_ = true;
    }
  }
  if (reader_) {
    held.conn = &*reader_;
  } else {
    held.lock.unlock();  // the caller reads under the store's lock, never holding both
  }
  return held;
}

void Store::apply_fault_locked(sqlite::Connection& conn) {
  std::lock_guard lock(fault_mutex_);
  if (!fault_.armed || fault_.fired) return;
  if (fault_.countdown > 0) {
    --fault_.countdown;
    return;
  }
  fault_.fired = true;
  arm_connection_fault(conn, fault_.mode, fault_.budget);
}

void Store::arm_fault(StoreFaultMode mode, std::uint32_t countdown, std::uint32_t budget) {
  std::lock_guard lock(fault_mutex_);
  fault_ = StoreFaultHook{true, countdown, mode, budget, false};
}

StoreFaultHook Store::fault_hook() const {
  std::lock_guard lock(fault_mutex_);
  return fault_;
}

// --- change broadcast ---

namespace {

void sort_distinct(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace

void Store::store_publish_changes(std::span<const std::string_view> names) {
  std::vector<std::string> set;
  std::vector<std::string> notes;
  set.reserve(names.size());
  for (std::string_view name : names) (name.starts_with(kCommitNote) ? notes : set).emplace_back(name);
  sort_distinct(set);
  if (!set.empty() && changes_.receiver_count() > 0) changes_.send(std::move(set));
  if (notes.empty()) return;
  sort_distinct(notes);
  std::lock_guard lock(note_mutex_);
  if (note_sink_) note_sink_(notes);
}

void Store::set_note_sink(NoteSink sink) {
  std::lock_guard lock(note_mutex_);
  note_sink_ = std::move(sink);
}

void Store::publish_view_changes(const std::vector<std::string>& names) {
  std::vector<std::string_view> views(names.begin(), names.end());
  store_publish_changes(views);
}

void Store::publish_view_change(std::string_view name) { store_publish_changes(std::span(&name, 1)); }

ChangeReceiver Store::store_subscribe_changes() { return changes_.subscribe(); }

// --- upkeep ---

Result<std::uint64_t> Store::outbox_purge_dead_held_order_ops() {
  auto locked = store_lock();
  auto n = locked.conn().execute(
      "DELETE FROM outbox WHERE status='dead' AND op_type IN ('park_held_order','claim_held_order',"
      "'release_held_order', 'discard_held_order','complete_held_order')");
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return static_cast<std::uint64_t>(*n);
}

Result<void> Store::store_auto_vacuum_once() {
  auto marker = kv_get("store:auto_vacuum_migrated");
  if (!marker) return fail(std::move(marker.error()));
  const bool first = !marker->has_value();
  bool converted = false;
  {
    auto locked = store_lock();
    auto& conn = locked.conn();
    auto mode = conn.query_one<std::int64_t>("PRAGMA auto_vacuum");
    if (first && (!mode || *mode == 0)) (void)conn.exec("PRAGMA auto_vacuum=INCREMENTAL; VACUUM;");
    (void)conn.exec("PRAGMA incremental_vacuum(256);");
    if (first) {
      // A VACUUM that failed (busy, full disk) left the file as it was: try again next time.
      auto after = conn.query_one<std::int64_t>("PRAGMA auto_vacuum");
      converted = after && *after != 0;
    }
  }
  if (converted) return kv_set("store:auto_vacuum_migrated", "1");
  return {};
}

}  // namespace velto::store
