// Store: the core's one SQLite database, its lock, its change broadcast and its small tables.
//
// store_open opens (or creates) the file, tunes the connection, creates the base tables, adds
// the outbox columns of later builds, rewrites queued till items once, and runs the migrations of
// the schema its caller hands it (the ledger's, core/schema/). A file whose schema is newer than
// that schema opens read-only (future_schema): nothing is created or migrated and every write
// fails with the database's read-only error.
// A new database folder is created 0700; the database, its WAL and SHM files are 0600.
//
// One core per file: store_open takes an exclusive lock on "<path>.lock" (FileLock) before it
// opens the database and holds it for the store's life, so a second store on the same file, in
// this process or another, is refused with "db: the store <path> is already open in another
// core (this process or another)". The system releases the lock when a process dies. A store in
// memory ("") takes no lock. Other connections to the file (the integrity check's read-only one)
// are not stores and need none. Write transactions begin immediate (Transaction's default), so a
// writer waits out the 5 s busy time-out instead of failing at a read-to-write upgrade.
//
// store_lock() is the only way to the connection. It returns a guard that holds the one mutex
// for one operation or one transaction; the mutex is not re-entrant, so code that already holds
// the guard passes the StoreLock (or the connection) down and never locks again (a second
// lock on the same thread aborts with a message instead of deadlocking). A transaction left
// open by a previous holder is rolled back before the guard is handed on.
//
// The fault hook is a test facility: armed, it lets `countdown` acquisitions pass and then, once,
// makes the connection fail every later statement as interrupted or every write that needs a
// new page as full. Nothing in the running system arms it.
//
// A file store checkpoints its write-ahead log on a thread of its own (wal_checkpointer.h), never
// inside a commit; a store in memory or read-only has none.
//
// A file store also keeps a second connection, for reading only, opened at its first use:
// read_apart runs a long read on it without the lock (the file is in WAL mode, so it sees every
// commit made before it begins and keeps no writer or other reader waiting). It is for work off
// the UI's thread, such as a menu's build, which then holds up none of the UI's quick calls. A
// store in memory, one whose read connection cannot be opened, or one with its fault hook armed
// reads under the lock instead, as every other operation does.
//
// Change notices are published after commit and after the lock is released. Among the names a
// transaction collects, those that begin with kCommitNote are no views but notes for this process
// to act on once the change is committed (the table notices the LAN carries, core/wiring/): the
// publish hands them, sorted and distinct, to the note sink on the publishing thread and broadcasts
// the views alone. A transaction that rolls back publishes nothing, so its notes go with it. With
// no sink set the notes are dropped; setting the sink (empty to clear it) waits for a call in
// progress, and the sink must not publish.
// Every failure is internal "db: " + the database's text.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_lock.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"
#include "core/store/change_broadcast.h"
#include "core/store/store_lock.h"

namespace velto::store {

class WalCheckpointer;

// The start of a note among a transaction's view names (above).
inline constexpr std::string_view kCommitNote = "note:";
using NoteSink = std::function<void(const std::vector<std::string>& notes)>;

// What a migration run did: the user_version found and reached, and whether the file was
// written by a newer build (then nothing ran).
struct MigrationOutcome {
  std::int64_t from_version = 0;
  std::int64_t to_version = 0;
  bool schema_is_newer = false;

  bool operator==(const MigrationOutcome&) const = default;
};

// The versioned schema a store is opened with: the version this build writes and the run that
// brings a file up to it (on the store's own connection, before the store is shared).
struct StoreSchema {
  std::int64_t version = 0;
  Result<MigrationOutcome> (*migrate)(sqlite::Connection& conn, const Clock& clock) = nullptr;
};

// PRAGMA user_version; a failure is internal "db: " + the database's text.
Result<std::int64_t> read_user_version(sqlite::Connection& conn);

enum class StoreFaultMode : std::uint8_t { interrupt = 0, disk_full = 1, none = 2 };

struct StoreFaultHook {
  bool armed = false;
  std::uint32_t countdown = 0;  // acquisitions that still pass before the fault fires
  StoreFaultMode mode = StoreFaultMode::none;
  std::uint32_t budget = 0;  // interrupt: progress calls (every 64 instructions) that still pass
  bool fired = false;
};

using KvPair = std::pair<std::string, std::string>;

// An entry's text and the tag of its last write (Store::kv_get_tagged).
struct TaggedText {
  std::string text;
  std::optional<std::int64_t> tag;

  bool operator==(const TaggedText&) const = default;
};

// The spans kept beside a "catalog:" entry under the tag of its last write (Store::kv_spans_current).
struct KeptSpans {
  std::int64_t tag = 0;
  sqlite::Bytes spans;
};

// Where a piece of an entry's text stands, in bytes (Store::kv_read_ranges).
struct ByteRange {
  std::size_t at = 0;
  std::size_t size = 0;
};

class Store {
 public:
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // The guard over the connection; applies an armed fault first.
  [[nodiscard]] StoreLock store_lock();
  // For a caller that does long work in steps, one hold of the lock to each: called between
  // two holds, returns once the callers that were waiting for the lock have had it (at most
  // after 5 ms), so that none of them waits for more than one step. Without it the mutex lets
  // the releasing thread take the lock again at once, ahead of the waiters it has just woken.
  void let_waiters_in();

  bool future_schema() const { return future_schema_; }
  const MigrationOutcome& migration() const { return migration_; }
  const Clock& clock() const { return clock_; }
  // The current UTC time as RFC 3339 with "+00:00" (write stamps of kv, blob and the outbox).
  std::string now_stamp() const;

  // --- fault hook (tests) ---
  void arm_fault(StoreFaultMode mode, std::uint32_t countdown, std::uint32_t budget = 0);
  StoreFaultHook fault_hook() const;

  // --- change broadcast ---
  // Publishes the sorted, distinct view names as one message; nothing when there are none or
  // nobody listens; the notes among them go to the note sink (above). Never fails, and blocks only
  // for the sink. Call after commit, without the lock.
  void store_publish_changes(std::span<const std::string_view> names);
  void publish_view_changes(const std::vector<std::string>& names);
  void publish_view_change(std::string_view name);
  ChangeReceiver store_subscribe_changes();
  void set_note_sink(NoteSink sink);

  // --- reading beside the lock ---
  // Runs `read(conn)` on the read connection, one reader at a time, or under the lock on the
  // store's own connection (see above). `read` only reads: the read connection refuses writes.
  // A caller that holds the lock never calls it.
  template <class F>
  auto read_apart(F&& read) -> decltype(read(std::declval<sqlite::Connection&>())) {
    if (ReaderHold held = hold_reader(); held.conn != nullptr) return read(*held.conn);
    auto locked = store_lock();
    return read(locked.conn());
  }
  // kv_get on the read connection.
  Result<std::optional<std::string>> kv_read_apart(std::string_view key);

  // --- key-value, blob and id-map tables (kv.cpp); each takes the lock for its whole run ---
  Result<std::optional<std::string>> kv_get(std::string_view key);
  // A "catalog:" entry with the tag of its last write (kv_writes, store.cpp), read in one
  // statement; the tag is none when the entry has none. Without the tags' table (a store of a newer
  // schema, opened to read) the entry alone.
  Result<std::optional<TaggedText>> kv_get_tagged(std::string_view key);
  // The tag alone: none when the entry has none or it cannot be read.
  std::optional<std::int64_t> kv_write_tag(std::string_view key);
  // What a reader found of a "catalog:" entry's text (where its elements stand), kept beside the
  // entry under the tag of the write it was found in (catalog_spans, store.cpp), so that a later
  // run need not look through the text again while the entry is unchanged:
  //   - kv_spans_get: the bytes put with `tag`; none when none were (also without the table);
  //   - kv_spans_put: puts them in place of any earlier, only while `tag` is still the entry's
  //     (true when put);
  //   - kv_spans_missing: whether the entry stands with no spans of its current tag; false when it
  //     is absent or cannot be read;
  //   - kv_tag_untagged: gives an entry written before the store kept tags a tag of its own (no
  //     change to one that has a tag), so that spans can be kept for it.
  Result<std::optional<sqlite::Bytes>> kv_spans_get(std::string_view key, std::int64_t tag);
  // The tag of the entry's last write with the spans kept under it, in one read; none when the
  // entry is absent, has no tag or no spans of it (also without the tables, or when it cannot be read).
  std::optional<KeptSpans> kv_spans_current(std::string_view key);
  // Ranges of the entry's text (byte offsets) read out of it alone, without the rest, while its
  // write tag is `tag` and its text `size` bytes long; none when it is absent, has another tag or
  // size, or a range lies past its end.
  Result<std::optional<std::vector<std::string>>> kv_read_ranges(std::string_view key, std::int64_t tag,
                                                                 std::size_t size,
                                                                 std::span<const ByteRange> ranges);
  Result<bool> kv_spans_put(std::string_view key, std::int64_t tag, std::span<const std::uint8_t> spans);
  bool kv_spans_missing(std::string_view key);
  Result<void> kv_tag_untagged(std::string_view key);
  Result<void> kv_set(std::string_view key, std::string_view value);
  Result<void> kv_delete(std::string_view key);
  // Keys that begin with exactly `prefix` (no wildcards), in ascending byte order.
  Result<std::vector<KvPair>> kv_scan_prefix(std::string_view prefix);
  // All pairs in one transaction with one stamp: applied whole or not at all.
  Result<void> kv_set_batch(std::span<const KvPair> pairs);
  Result<std::optional<sqlite::Bytes>> blob_get(std::string_view key);
  Result<void> blob_set(std::string_view key, std::span<const std::uint8_t> bytes);
  Result<void> blob_delete(std::string_view key);
  Result<void> id_map_put(std::string_view entity_type, std::string_view client_temp_id, std::string_view server_id);
  Result<std::optional<std::string>> id_map_get(std::string_view entity_type, std::string_view client_temp_id);

  // --- upkeep ---
  // Deletes dead held-order commands (start-up clean-up); the number of rows deleted.
  Result<std::uint64_t> outbox_purge_dead_held_order_ops();
  // Switches an old file to incremental auto-vacuum once (the marker is written only when the
  // switch took), then returns up to 256 free pages to the file system.
  Result<void> store_auto_vacuum_once();
  // Waits up to `limit` until the store's checkpointer has no checkpoint due or under way; the
  // checkpoints it has finished, 0 for a store without one (tests).
  std::uint64_t settle_wal_checkpoints(std::chrono::milliseconds limit);

 private:
  friend Result<std::shared_ptr<Store>> store_open_with_fault(const std::string& path, const Clock& clock,
                                                              const StoreSchema& schema, StoreFaultMode mode,
                                                              std::uint32_t budget);
  Store(FileLock file_lock, sqlite::Connection conn, const Clock& clock, bool future_schema, MigrationOutcome migration);
  void apply_fault_locked(sqlite::Connection& conn);

  struct ReaderHold {
    std::unique_lock<std::mutex> lock;
    sqlite::Connection* conn = nullptr;  // none: read under the lock
  };
  ReaderHold hold_reader();

  const Clock& clock_;
  const bool future_schema_;
  const MigrationOutcome migration_;
  const FileLock file_lock_;  // declared before conn_: released only after the connection closed

  std::mutex conn_mutex_;  // lock order: conn_mutex_, then fault_mutex_
  sqlite::Connection conn_;
  std::atomic<std::thread::id> holder_{};
  std::atomic<std::uint64_t> waiting_{0};  // callers of store_lock() not yet holding it
  std::atomic<std::uint64_t> granted_{0};  // holds handed out so far

  mutable std::mutex fault_mutex_;
  StoreFaultHook fault_;

  std::string reader_path_;  // empty: no read connection (a store in memory)
  std::mutex reader_mutex_;
  std::optional<sqlite::Connection> reader_;
  bool reader_failed_ = false;  // its opening failed once: not tried again

  ChangeBroadcast changes_;
  std::mutex note_mutex_;  // held through a call of the sink
  NoteSink note_sink_;
  // After conn_: its thread ends before the connection closes, which then checkpoints last.
  std::unique_ptr<WalCheckpointer> checkpointer_;
};

// Opens the store at `path` ("" for a database in memory) with `schema`. `clock` must outlive the
// store. The product opens it through schema::open_store, which passes the ledger's schema.
Result<std::shared_ptr<Store>> store_open(const std::string& path, const Clock& clock, const StoreSchema& schema);
// Test facility: store_open with the fault hook's fault armed on the connection just before the
// schema's migrations run, and lifted once they succeeded (no lock is taken at that point, so
// there is no countdown): `mode` and `budget` as for arm_fault; StoreFaultMode::none is
// store_open. Proves that a failing migration step leaves nothing behind.
Result<std::shared_ptr<Store>> store_open_with_fault(const std::string& path, const Clock& clock,
                                                     const StoreSchema& schema, StoreFaultMode mode,
                                                     std::uint32_t budget = 0);

// The one-time rewrite of queued till items from the per-branch shift chain to independent
// tills (kv marker "migr:tills_v1"). Runs during store_open on the unshared connection.
Result<void> migrate_outbox_tills_v1(sqlite::Connection& conn, const Clock& clock);

}  // namespace velto::store
